#pragma once
#include "engine/Behaviour.h"
#include "engine/Components.h"

// Lets the scene's animations and controls set its object's animation state.
class Render : public engine::BehaviourT<Render> {
public:
    engine::Ref<engine::Animator> Anim;

    void Start() override;
    void defautanimationstate(int state);
};
