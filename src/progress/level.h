#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "engine/ObjRef.h"
#include "progress/Player.h"

// A level button: its number within the world and its stars, or the locked look.
class level : public engine::BehaviourT<level> {
public:
    Player map;                               // the level it stands for
    ObjRef star;                              // the child that shows the stars
    std::vector<engine::Sprite> mapsprite;    // [1] the locked look
    std::vector<engine::Sprite> starSprite;   // by star count 0-3
    int lvshow = 0;                           // number within the world, 1-99
    ObjRef lockedTap;                         // takes the taps of a locked button (its own collider is off)
    engine::Color lockedNumber{1, 1, 1, 0.5f};  // the number's colour on a locked button

    void Start() override;

    void describe(engine::FieldVisitor& v) override;
};
