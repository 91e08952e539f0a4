#pragma once
#include "engine/Behaviour.h"
#include "engine/ObjRef.h"

// On the home menu: the banner advertisement at the bottom, and the back key, which quits.
class Home : public engine::BehaviourT<Home> {
public:
    ObjRef HomeScreen;
    ObjRef Help;

    void Start() override;
    void Update() override;
};
