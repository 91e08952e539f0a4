#pragma once
#include "engine/Behaviour.h"

// Slides the strip of level pages to a page's place; when it arrives, the page index follows.
class GroupMove : public engine::BehaviourT<GroupMove> {
public:
    float X = -100;     // target local x of the strip; -100 idle
    bool left = false;  // the last step went towards smaller x

    void Update() override;
    void MoveToX(float x);

    void describe(engine::FieldVisitor& v) override;
};
