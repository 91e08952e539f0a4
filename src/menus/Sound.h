#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"

// The sound effects by name; one instance lives for the whole run.
class Sound : public engine::BehaviourT<Sound> {
public:
    static inline engine::Ref<Sound> sound;
    static inline bool isSound = false;
    // The stored "music" and "sound" switches have been applied in this run (the home scene does
    // it at every start; a play started straight from the command line does it once).
    static inline bool switchesApplied = false;

    std::vector<std::string> aclip;  // clip names by index: the ten effects, the clock's tick, the star, the locked tap

    void Awake() override;
    void jewelclr();
    void boom();
    void bliz();
    void elec();
    void unSwap();
    void icecash();
    void lockcash();
    void click();
    void pass();
    void fail();
    void tick();  // a second of the last ten on the clock
    void star();  // an earned star lands on the win screen
    void locked();  // a locked world or level was tapped
    // Plays effect `index`, recorded under `name` whether or not sound is on.
    void play(int index, const char* name);
    // The live instance or nullptr (so callers can ask for an effect in any scene).
    static Sound* get() { return sound.get(); }
    // A stored switch, "music" or "sound": "ON" is on, any other text off, an absent key on.
    static bool SwitchOn(const char* key);
    // Reads "music" and "sound" from the settings, mutes or unmutes the music player, sets
    // isSound, and marks the switches applied.
    static void ApplyStoredSwitches();

    static void describeStatics(engine::FieldVisitor& v);
};
