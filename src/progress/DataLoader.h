#pragma once
#include <vector>

#include "engine/Behaviour.h"
#include "engine/ObjRef.h"
#include "progress/Player.h"

// On the world-select scene: seeds the saved progress on the very first start, loads the level
// list into DataPlayer and shows which worlds are open and how many of their levels.
class DataLoader : public engine::BehaviourT<DataLoader> {
public:
    static constexpr int kLevels = 297;
    static constexpr int kLevelsPerWorld = 99;

    static inline std::vector<Player> DataPlayer;  // index = level - 1

    std::vector<ObjRef> worlds;  // "World1".."World3": [0] lock cover, [1] unlock counter

    void Start() override;
    // Stores the default list (the resource "WorldData") under "DATA" where there is none yet, and
    // "False" under "FIRSTTIME", in one transaction. A missing or broken resource stores nothing (one
    // message naming it), so the next start tries again. Returns whether the resource was usable.
    static bool DataDefaultLoader();
    // Appends the first 297 records of the saved list to DataPlayer, then shows the worlds.
    void SaveDataToList();
    void setWorldUnlock();
    static int UnlockCount(const std::vector<Player>& l, int worldindex);

    // The saved level list: seeded when there is none yet; a list that cannot be read in full is
    // mended from the default list (the unreadable text kept aside, one message), both in one
    // transaction of the store. Empty only when neither the store nor the default list can give one.
    static std::vector<Player> StoredList();
    // The default list from the resource "WorldData", or empty (with one message naming it).
    static std::vector<Player> DefaultList();

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
