#pragma once
#include "engine/Behaviour.h"

// The splash's timing: a while on the splash, a fade towards the overlay, then the home menu.
class loadingwait : public engine::BehaviourT<loadingwait> {
public:
    void Start() override;
    engine::Routine LoadLevelByFade();
};
