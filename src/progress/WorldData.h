#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ObjRef.h"
#include "progress/Player.h"

// On the level-select scene: lays out one level button per level of the chosen world, twenty to
// a page over five pages.
class WorldData : public engine::BehaviourT<WorldData> {
public:
    static inline int world = 0;                // world index 0-2 whose levels are shown
    static inline std::vector<Player> Maps;     // that world's 99 records, in level order

    ObjRef levelprefeb;               // the level button template (its name contains "level1")
    std::vector<ObjRef> groupparent;  // the five pages
    int dem = 0;                      // running index of the next button

    void Start() override;
    void WorldMapdataloader();
    void LoadLevelToGroup(int i);
    void InsLevel(int lv, int groupindex, float x, float y);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
