#pragma once
#include "engine/Behaviour.h"
#include "engine/ObjRef.h"

// Narrows one object as the screen's aspect ratio departs from 5:3, once, when it starts.
class Screenresuluton : public engine::BehaviourT<Screenresuluton> {
public:
    ObjRef cube;

    static constexpr float kReferenceAspect = 1.6666666f;  // 800 / 480

    void Start() override;

    void describe(engine::FieldVisitor& v) override;
};
