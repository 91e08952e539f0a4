// Falls: the fall target, the drop pass, the fall itself and what a landing starts.
#include <gtest/gtest.h>

#include "JewelTestBoard.h"
#include "input/Touch.h"

namespace {

// The drop pass as the board runs it: rows bottom up, each row left to right.
void dropPass() {
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            if (Jewel* j = JewelTestBoard::at(x, y); j && !j->isDestroy) j->drop();
}

// Lets a jewel fall from `height` units above its own row.
Jewel* falling(JewelTestBoard& b, int x, int row, int type, float height) {
    Jewel* j = b.put(x, row, type);
    j->gameObject()->localPosition.y = static_cast<float>(row) + height;
    j->baseY = static_cast<float>(row);
    return j;
}

bool colliderOn(Jewel* j) { return j->gameObject()->GetComponent<engine::BoxCollider>()->enabled; }
int renderState(Jewel* j) { return j->render()->GetComponent<engine::Animator>()->GetInteger("state"); }

}  // namespace

TEST(JewelFall, ElevenUnitsTakeOnePointOneSecondsAndEndExactlyOnTheRow) {
    JewelTestBoard b;
    Jewel* j = falling(b, 3, 2, 4, 11);
    Touch::supportTime = 0;
    Touch::supportTimeRp = 0;
    b.frames(1);
    EXPECT_TRUE(j->isMove);
    EXPECT_FALSE(colliderOn(j));
    EXPECT_FLOAT_EQ(Touch::supportTime, 3.0f);
    EXPECT_FLOAT_EQ(Touch::supportTimeRp, 1.5f);
    EXPECT_NEAR(j->gameObject()->localPosition.y, 13 - 10.0f / 60, 1e-4);

    int frames = 1;
    while (j->baseY != -1 && frames < 200) {
        b.frames(1);
        ++frames;
    }
    EXPECT_NEAR(frames / 60.0f, 1.1f, 2.0f / 60);
    EXPECT_EQ(j->gameObject()->localPosition.y, 2.0f);
    EXPECT_FALSE(j->isMove);
    EXPECT_TRUE(colliderOn(j));
    EXPECT_EQ(renderState(j), 103);
}

TEST(JewelFall, FallTargets) {
    struct Case {
        const char* name;
        const char* column;  // rows 0 to 8 of column 3: '.' empty cell, 'j' jewel, '_' hole, 'L' code 14, 'l' code 4
        int from;
        int expected;
    };
    const Case cases[] = {
        {"down to the bottom", ".........", 5, 0},
        {"onto the jewel below", "jj.......", 5, 2},
        {"past a hole", "jj._.....", 4, 2},
        {"past a hole to the lowest free cell", "j._......", 4, 1},
        {"holes at the bottom are no cells", "__.......", 6, 2},
        {"past an occupied cell", ".j.......", 3, 0},
        {"not below a lock", "...L.....", 6, 4},
        {"not below a code 4 either", "...l.....", 6, 4},
        {"already on the lowest free cell", "jjj......", 3, 3},
        {"a locked jewel never falls", "...L.....", 3, -1},
        {"a jewel on code 4 never falls", "...l.....", 3, -1},
    };
    for (const Case& c : cases) {
        JewelTestBoard b;
        for (int y = 0; y < 9; ++y) {
            const char k = c.column[y];
            if (k == 'j') b.put(3, y, y % 5);
            if (k == '_') CellScript::map(3, y) = 0;
            if (k == 'L') CellScript::map(3, y) = 14;
            if (k == 'l') CellScript::map(3, y) = 4;
        }
        Jewel* j = b.put(3, c.from, 5);
        EXPECT_EQ(j->PosChecker(3, c.from), c.expected) << c.name;
    }
}

TEST(JewelFall, DropPassKeepsTheOrderOfAColumn) {
    JewelTestBoard b;
    Jewel* low = b.put(3, 5, 1);
    Jewel* high = b.put(3, 7, 2);
    dropPass();
    EXPECT_EQ(low->PosMap, engine::Vec2(3, 0));
    EXPECT_EQ(high->PosMap, engine::Vec2(3, 1));
    EXPECT_EQ(JewelTestBoard::at(3, 0), low);
    EXPECT_EQ(JewelTestBoard::at(3, 1), high);
    EXPECT_FALSE(JewelSpawn::JewelList(3, 5));
    EXPECT_FALSE(JewelSpawn::JewelList(3, 7));
    EXPECT_TRUE(low->isMove);
    EXPECT_EQ(low->baseY, 0.0f);
    EXPECT_EQ(high->baseY, 1.0f);

    b.frames(60);  // 0.6 s: six units at most
    EXPECT_EQ(low->gameObject()->localPosition.y, 0.0f);
    EXPECT_EQ(high->gameObject()->localPosition.y, 1.0f);
    EXPECT_FALSE(low->isMove);
    EXPECT_FALSE(high->isMove);
}

TEST(JewelFall, ADropPassLeavesJewelsThatCannotFallAlone) {
    JewelTestBoard b;
    CellScript::map(3, 3) = 14;
    Jewel* locked = b.put(3, 3, 1);
    Jewel* resting = b.put(2, 0, 1);
    dropPass();
    for (Jewel* j : {locked, resting}) {
        EXPECT_EQ(j->baseY, -1.0f);
        EXPECT_FALSE(j->isMove);
    }
    b.frames(5);
    // Nothing was processed: processing takes the jewel's position into x and y.
    EXPECT_EQ(resting->x, 0);
    EXPECT_EQ(locked->x, 0);
    EXPECT_EQ(locked->y, 0);
}

// A landing starts processing, which records the runs through the jewel; a jewel that lands on a
// locked cell is not processed.
TEST(JewelFall, LandingStartsProcessingUnlessTheCellIsLocked) {
    struct Case {
        int code;
        bool processed;
        std::size_t run;
    };
    // A jewel landing in ice is processed but, iced, makes no run with its neighbours.
    for (const Case c : {Case{1, true, 3}, Case{9, true, 3}, Case{14, false, 0}, Case{4, false, 0}, Case{25, true, 0}}) {
        JewelTestBoard b;
        b.put(0, 0, 2);
        b.put(1, 0, 2);
        CellScript::map(2, 0) = c.code;
        Jewel* j = falling(b, 2, 0, 2, 1);
        b.frames(8);  // lands after 0.1 s, processing runs one frame later
        ASSERT_EQ(j->baseY, -1.0f);
        EXPECT_EQ(j->x, c.processed ? 2 : 0) << "code " << c.code;
        EXPECT_EQ(j->listX.size(), c.run) << "code " << c.code;
    }
}

TEST(JewelFall, NothingFallsWhileTheGameIsPaused) {
    JewelTestBoard b;
    Jewel* j = falling(b, 1, 0, 0, 11);
    b.frames(10);
    const float y = j->gameObject()->localPosition.y;
    b.eng.timeScale = 0;
    b.frames(120);
    EXPECT_EQ(j->gameObject()->localPosition.y, y);
    EXPECT_EQ(j->baseY, 0.0f);
    b.eng.timeScale = 1;
    b.frames(120);
    EXPECT_EQ(j->gameObject()->localPosition.y, 0.0f);
}

// A jewel destroyed on its way down is already off the board: when it arrives it makes no run,
// keeps its destruction look and cannot be touched.
TEST(JewelFall, AJewelDestroyedWhileFallingStartsNothingWhenItArrives) {
    JewelTestBoard b;
    Jewel* left = b.put(0, 0, 2);
    Jewel* middle = b.put(1, 0, 2);
    Jewel* j = falling(b, 2, 0, 2, 5);
    b.frames(5);
    j->Destroying();
    b.frames(30);  // it lands 0.5 s after it set off and is removed 0.7 s after its destruction began
    ASSERT_FALSE(j->gameObject()->removed());
    EXPECT_EQ(j->baseY, -1.0f);
    EXPECT_EQ(j->gameObject()->localPosition.y, 0.0f);
    EXPECT_EQ(j->x, 0) << "not processed";
    EXPECT_FALSE(left->isDestroy);
    EXPECT_FALSE(middle->isDestroy);
    EXPECT_FALSE(colliderOn(j));
    EXPECT_EQ(renderState(j), 2) << "the destruction look stays";
}
