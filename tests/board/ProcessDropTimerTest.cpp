// The drop timer: one drop pass and refill 0.45 s after the last destruction began.
#include <gtest/gtest.h>

#include "board/Process.h"
#include "board/PowerJewelBoard.h"

using namespace special;

namespace {

TEST(ProcessDropTimer, StaysIdleWithoutDestruction) {
    PlayDriver d(5);
    startSettled(d, "t6_board");
    auto* process = d.find("Screen")->GetComponent<Process>();
    BoardGrid<ObjRef> before = snapshot();
    d.seconds(1.0f);
    EXPECT_LE(Process::DropTimer, 0.0f);
    EXPECT_TRUE(process->isdroped);
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) EXPECT_EQ(JewelSpawn::JewelList(x, y), before(x, y));
}

TEST(ProcessDropTimer, StaggeredDestructionGivesOneDropPassAfterTheLast) {
    PlayDriver d(5);
    startSettled(d, "t6_board");
    auto* process = d.find("Screen")->GetComponent<Process>();
    const int columns[3] = {0, 3, 6};
    const int startFrame[3] = {0, 6, 18};  // 0 s, 0.1 s and 0.3 s
    int filledAt[3] = {-1, -1, -1};
    int passes = 0;
    bool wasDropped = true;

    for (int f = 0; f <= 60; ++f) {
        for (int k = 0; k < 3; ++k)
            if (f == startFrame[k]) jewelAt(columns[k], 0)->Destroying();
        if (f == startFrame[0]) {
            EXPECT_FLOAT_EQ(Process::DropTimer, 0.45f);  // set, not added
        }
        d.frames(1);
        // The drop pass fills row 0 of each column from the jewel above.
        for (int k = 0; k < 3; ++k)
            if (f >= startFrame[k] && filledAt[k] < 0 && JewelSpawn::JewelList(columns[k], 0)) filledAt[k] = f;
        if (process->isdroped && !wasDropped) ++passes;
        wasDropped = process->isdroped;
    }
    EXPECT_EQ(passes, 1);
    // All three columns drop in the same frame, about 0.45 s after the last destruction (0.75 s).
    EXPECT_EQ(filledAt[0], filledAt[1]);
    EXPECT_EQ(filledAt[1], filledAt[2]);
    EXPECT_GE(filledAt[0], 18 + 26);
    EXPECT_LE(filledAt[0], 18 + 29);
    // The refill put one new jewel on top of each column.
    for (int k = 0; k < 3; ++k) {
        Jewel* top = jewelAt(columns[k], 8);
        ASSERT_NE(top, nullptr);
        EXPECT_TRUE(top->isMove);
    }
}

TEST(ProcessDropTimer, DropPassRunsBottomUpSoColumnsKeepTheirOrder) {
    PlayDriver d(5);
    startSettled(d, "t6_board");
    BoardGrid<ObjRef> before = snapshot();
    jewelAt(2, 0)->Destroying();
    jewelAt(2, 1)->Destroying();
    jewelAt(2, 3)->Destroying();
    d.seconds(0.5f);
    // Rows 2, 4, 5, 6, 7, 8 close up to rows 0 to 5 in the same order; three new jewels come in.
    const int from[] = {2, 4, 5, 6, 7, 8};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(JewelSpawn::JewelList(2, k), before(2, from[k])) << k;
        EXPECT_EQ(jewelOf(before(2, from[k]))->PosMap, engine::Vec2(2, k));
    }
    for (int y = 6; y < kBoardRows; ++y) EXPECT_TRUE(jewelAt(2, y)->isMove) << y;
}

}  // namespace
