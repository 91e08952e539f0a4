#pragma once
#include <cstdint>
#include <optional>

#include "progress/Player.h"

// A won level's save: its record and the level it opens, merged into the saved list in one
// transaction of the store, so that what other copies of the game saved meanwhile stays. Best score
// and stars only grow, an open level stays open.
struct WinSave {
    enum class Outcome { Saved, NoSavedList, OtherLevelFile };
    Outcome outcome = Outcome::NoSavedList;
    Player won;                  // the won level's record as saved
    std::optional<Player> next;  // the record of the level it opened (none after the last level)

    // `played` is the record the play started with (its Level and Name say which level was won).
    static WinSave Save(const Player& played, std::int64_t score, int stars);
};
