#pragma once
#include "engine/Behaviour.h"

// The splash's timing: a while on the splash, a fade towards the overlay, then the home menu.
class loadingwait : public engine::BehaviourT<loadingwait> {
public:
    void Start() override;
    // A tap skips the wait: the home menu at once.
    void Update() override;
    engine::Routine LoadLevelByFade();
};
