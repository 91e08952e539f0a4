// Lock and ice keep their jewel out of runs: as the jewel that lands or is swapped in, and as a
// neighbour.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "board/PowerJewelBoard.h"
#include "input/Touch.h"

using namespace special;
using Pos = std::pair<int, int>;

namespace {

// t10_guards: ice of one layer at (1, 1), ice of two layers at (5, 1), a lock at (3, 0).

TEST(LockAndIce, AnIcedJewelMakesNoRunWhenItLands) {
    PlayDriver d(3);
    // Three equal jewels across the ice at (1, 1) and three up through the ice at (5, 1).
    const Overrides runs = {{0, 1, 0}, {1, 1, 0}, {2, 1, 0}, {5, 0, 1}, {5, 1, 1}, {5, 2, 1}};
    d.takeSounds();
    startSettled(d, "t10_guards", runs);
    d.seconds(1.0f);
    for (auto [x, y, type] : runs) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        Jewel* j = jewelAt(x, y);
        ASSERT_NE(j, nullptr);
        EXPECT_EQ(j->type, type);
        EXPECT_FALSE(j->isDestroy);
    }
    EXPECT_EQ(CellScript::map(1, 1), 15);
    EXPECT_EQ(CellScript::map(5, 1), 25);
    EXPECT_TRUE(d.takeSounds().empty()) << "nothing cleared, no ice broken";
}

// The board (once a shipped level) that first showed the fault: with seed 1 its first landing
// lays runs through its iced cells, and each keeps its jewel and both layers of ice.
TEST(LockAndIce, AShippedBoardsIceOutlastsItsFirstLanding) {
    PlayDriver d(1);
    d.startLevel("t6_ice_first_landing");
    d.frames(1);
    std::vector<Pos> iced;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (CellScript::map(x, y) == 25) iced.push_back({x, y});
    ASSERT_EQ(iced.size(), 4u);
    d.frames(420);  // the board has slid in, filled and come to rest
    for (auto [x, y] : iced) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        EXPECT_EQ(CellScript::map(x, y), 25);
        Jewel* j = jewelAt(x, y);
        ASSERT_NE(j, nullptr);
        EXPECT_FALSE(j->isDestroy);
    }
}

// A swap that would make a run only through the jewel it brings into ice or a lock is refused;
// the same swap onto a plain cell stands.
TEST(LockAndIce, ASwapIntoIceOrALockMakesNoRun) {
    struct Case {
        const char* name;
        Overrides board;
        Pos from, to;
    };
    const Case cases[] = {
        {"into ice", {{4, 1, 1}, {6, 1, 1}, {5, 2, 1}, {5, 1, 4}}, {5, 2}, {5, 1}},
        {"into a lock", {{2, 0, 1}, {4, 0, 1}, {3, 1, 1}, {3, 0, 5}}, {3, 1}, {3, 0}},
    };
    for (const Case& c : cases) {
        for (const bool plain : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (plain ? ", cell made plain" : ""));
            PlayDriver d(3);
            startSettled(d, "t10_guards", c.board);
            d.seconds(1.0f);
            if (plain) CellScript::map(c.to.first, c.to.second) = 1;
            ObjRef moved = JewelSpawn::JewelList(c.from.first, c.from.second);
            d.takeSounds();
            swapByPointer(d, c.from.first, c.from.second, c.to.first, c.to.second);
            d.frames(1);
            const auto sounds = d.takeSounds();
            const bool refused = std::find(sounds.begin(), sounds.end(), "unSwap") != sounds.end();
            EXPECT_EQ(refused, !plain);
            EXPECT_EQ(JewelSpawn::JewelList(c.from.first, c.from.second) == moved, !plain);
        }
    }
}

}  // namespace
