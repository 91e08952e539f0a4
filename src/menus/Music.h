#pragma once
#include "engine/Behaviour.h"

// The background music; one instance lives for the whole run.
class Music : public engine::BehaviourT<Music> {
public:
    static inline engine::Ref<Music> music;

    void Awake() override;
    void MusicON();
    void MusicOFF();
    // Unmutes (on) or mutes the live music player, when there is one.
    static void Switch(bool on);

    static void describeStatics(engine::FieldVisitor& v);
};
