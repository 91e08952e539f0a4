#pragma once
#include "engine/Behaviour.h"

// Stretches its object's sprite over the camera's whole view, once, when it starts.
class BGScaler : public engine::BehaviourT<BGScaler> {
public:
    void Start() override;
};
