#include "menus/Music.h"

#include "engine/Api.h"
#include "engine/Components.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("Music", &Music::describeStatics), true);
}

void Music::Awake() {
    // One music player for the whole run, as for the sound player.
    if (!music) {
        Object::DontDestroyOnLoad(gameObject());
        music = this;
        // The loop starts with the one object that keeps it and plays for the whole run; the
        // switch only mutes it.
        if (auto* source = gameObject()->GetComponent<AudioSource>())
            if (!source->isPlaying()) source->Play();
    } else if (music.get() != this) {
        Object::Destroy(gameObject());
    }
}

void Music::MusicON() {
    if (auto* source = gameObject()->GetComponent<AudioSource>()) source->SetMute(false);
}

void Music::MusicOFF() {
    if (auto* source = gameObject()->GetComponent<AudioSource>()) source->SetMute(true);
}

void Music::Switch(bool on) {
    if (Music* m = music.get()) {
        if (on)
            m->MusicON();
        else
            m->MusicOFF();
    }
}

void Music::describeStatics(FieldVisitor& v) {
    v.ref("music", music);
    bool muted = false;
    if (auto* m = music.get())
        if (auto* source = m->gameObject()->GetComponent<AudioSource>()) muted = source->mute();
    v.field("muted", muted);
}
