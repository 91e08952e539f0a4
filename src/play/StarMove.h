#pragma once
#include "engine/Behaviour.h"

// The flying star that travels to the star jewel and then starts its sparkle.
class StarMove : public engine::BehaviourT<StarMove> {
public:
    float X = -1;
    float Y = -1;

    void Start() override;
    void Update() override;
    void MoveToX(float x);
    void MoveToY(float y);
    engine::Routine Arrive();

    void describe(engine::FieldVisitor& v) override;
};
