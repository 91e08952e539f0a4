#pragma once
#include "engine/Behaviour.h"

// Shrinks its object (the board, and what shows over it) as the screen's aspect ratio departs
// from 5:3, once, when it starts.
class MapScaler : public engine::BehaviourT<MapScaler> {
public:
    static constexpr float kReferenceAspect = 1.6666666f;  // 800 / 480
    static constexpr float kDivisor = 2.5f;

    void Start() override;
    // What each axis of the scale loses on this screen.
    static float Shrink();
};
