#pragma once
#include "engine/Behaviour.h"

// Stretches its object along x to a target scale the home menu's slide-out sets.
class brScale : public engine::BehaviourT<brScale> {
public:
    float X = -1;  // target local scale x; -1 idle

    void Update() override;
    void ScaleX(float x);

    void describe(engine::FieldVisitor& v) override;
};
