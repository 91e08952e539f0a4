#include "menus/Sound.h"

#include "engine/Api.h"
#include "engine/Components.h"
#include "menus/Music.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("Sound", &Sound::describeStatics), true);
}

void Sound::Awake() {
    // One sound player for the whole run: the first one survives every scene load, any later one
    // that a scene brings along removes itself.
    if (!sound) {
        Object::DontDestroyOnLoad(gameObject());
        sound = this;
        // A run that starts straight at a scene past the home menu still honours the switches.
        if (!switchesApplied) ApplyStoredSwitches();
    } else if (sound.get() != this) {
        Object::Destroy(gameObject());
    }
}

void Sound::play(int index, const char* name) {
    // Recorded first, so the state dump also lists the effects that sound off drops.
    DumpLog::Record("sounds", name);
    if (!isSound) return;
    if (index < 0 || index >= static_cast<int>(aclip.size()) || aclip[index].empty()) return;
    if (auto* source = gameObject()->GetComponent<AudioSource>()) source->PlayOneShot(aclip[index]);
}

void Sound::jewelclr() { play(0, "jewelclr"); }
void Sound::boom() { play(1, "boom"); }
void Sound::bliz() { play(2, "bliz"); }
void Sound::elec() { play(3, "elec"); }
void Sound::unSwap() { play(4, "unSwap"); }
void Sound::icecash() { play(5, "icecash"); }
void Sound::lockcash() { play(6, "lockcash"); }
void Sound::click() { play(7, "click"); }
void Sound::pass() { play(8, "pass"); }
void Sound::fail() { play(9, "fail"); }
void Sound::tick() { play(10, "tick"); }
void Sound::star() { play(11, "star"); }
void Sound::locked() { play(12, "locked"); }

bool Sound::SwitchOn(const char* key) { return Settings::GetString(key, "ON") == "ON"; }

void Sound::ApplyStoredSwitches() {
    Music::Switch(SwitchOn("music"));
    isSound = SwitchOn("sound");
    switchesApplied = true;
}

void Sound::describeStatics(FieldVisitor& v) {
    v.field("isSound", isSound);
    v.field("switchesApplied", switchesApplied);
    v.ref("sound", sound);
}
