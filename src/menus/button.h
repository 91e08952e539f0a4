#pragma once
#include "engine/Behaviour.h"

// Slides its object along x to a target the home menu's slide-out sets.
class button : public engine::BehaviourT<button> {
public:
    float X = -1;  // target local x; -1 idle

    void Update() override;
    void MoveToX(float x);

    void describe(engine::FieldVisitor& v) override;
};
