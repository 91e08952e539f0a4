#pragma once
#include "engine/Behaviour.h"

// Slides the world strip to a page's place; when it arrives, the page index follows.
class WorldMove : public engine::BehaviourT<WorldMove> {
public:
    int X = -100;       // target local x of the strip; -100 idle
    bool left = false;  // the last step went towards smaller x

    void Update() override;
    void MoveToX(float x);

    void describe(engine::FieldVisitor& v) override;
};
