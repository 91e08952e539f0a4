#pragma once
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// One board cell: its layers, its lock or ice, and what it shows.
class Cell : public engine::BehaviourT<Cell> {
public:
    int Type = 0;
    std::vector<engine::Sprite> cellsprite;  // by layer count; [0] the classic cell
    std::vector<ObjRef> CellEffect;          // templates: [0] lock, [1] ice
    int x = 0, y = 0;
    bool isEmpty = false;

    void Start() override;
    void playAnimation();     // the layer hit
    void RemoveCellEffect();  // the effect break

    void describe(engine::FieldVisitor& v) override;

private:
    void showHeldCells(engine::GameObject* lock);
    ObjRef effect_;  // the lock or ice over the cell, while it is there
};
