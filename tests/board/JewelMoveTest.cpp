// Slides of a swap, the nudge of a refused swap, and the star jewel's win test.
#include <gtest/gtest.h>

#include "JewelTestBoard.h"
#include "board/BoardCodes.h"
#include "board/Editor.h"
#include "play/Menu.h"

using engine::Vec2;

namespace {

// Tests read this as "can be touched": the collider is off while a jewel moves and back on once it
// has arrived.
bool colliderOn(Jewel* j) { return j->gameObject()->GetComponent<engine::BoxCollider>()->enabled; }
int renderState(Jewel* j) { return j->render()->GetComponent<engine::Animator>()->GetInteger("state"); }

// The top bar's Menu receives the win; it is kept still so that only the call shows.
Menu* makeTop() {
    // Both flags are static and outlive a board, so a win from an earlier case would leak into the
    // next one without this reset.
    Menu::IsWin = false;
    Menu::IsLose = false;
    auto* top = engine::Object::Create("top");
    auto* menu = top->AddComponent<Menu>();
    menu->enabled = false;
    return menu;
}

}  // namespace

TEST(JewelNudge, TowardsTheOtherPositionThenBackToRest) {
    struct Case {
        Vec2 other;
        int state;
    };
    // The sideways difference decides first: {4,5} lies right and up of {3,4} and gives 13, the
    // same as {4,4}. The jewel's own position gives 100, the rest state, so no nudge starts.
    const Case cases[] = {{{4, 4}, 13}, {{2, 4}, 12}, {{3, 5}, 10}, {{3, 3}, 11}, {{3, 4}, 100}, {{4, 5}, 13}};
    for (const Case& c : cases) {
        JewelTestBoard b;
        Jewel* j = b.put(3, 4, 1);
        j->PlayMoveAnimation(c.other);
        EXPECT_EQ(renderState(j), c.state) << c.other.x << "," << c.other.y;
        b.frames(6);  // 0.1 s
        EXPECT_EQ(renderState(j), c.state);
        b.frames(7);  // past 0.2 s
        EXPECT_EQ(renderState(j), 100);
        // A nudge changes only the animation state; position, grid entry and isMove stay as they
        // were.
        EXPECT_EQ(j->gameObject()->localPosition, engine::Vec3(3, 4, -1));
        EXPECT_EQ(j->PosMap, Vec2(3, 4));
        EXPECT_EQ(JewelTestBoard::at(3, 4), j);
        EXPECT_FALSE(j->isMove);
    }
}

TEST(JewelNudge, WaitsWhileTheGameIsPaused) {
    JewelTestBoard b;
    Jewel* j = b.put(3, 4, 1);
    j->PlayMoveAnimation({3, 5});
    b.eng.timeScale = 0;
    // A full second of frames, far past the 0.2 s of a nudge. The state holds because the wait
    // runs on scaled time, and it finishes once the scale is back at 1.
    b.frames(60);
    EXPECT_EQ(renderState(j), 10);
    b.eng.timeScale = 1;
    b.frames(13);
    EXPECT_EQ(renderState(j), 100);
}

TEST(JewelSlide, SidewaysAndVerticalSlidesEndExactlyWithoutProcessing) {
    struct Case {
        bool sideways;
        float from, to;
    };
    for (const Case c : {Case{true, 3, 4}, Case{true, 3, 2}, Case{false, 4, 5}, Case{false, 4, 3}}) {
        JewelTestBoard b;
        // The swap has already moved the jewel in the grid; its look follows.
        const int tx = c.sideways ? static_cast<int>(c.to) : 3;
        const int ty = c.sideways ? 4 : static_cast<int>(c.to);
        // The jewel is registered on its target cell, then only its local position is set back to
        // the start. X or Y holds the target coordinate, and -1 there means no slide is pending.
        Jewel* j = b.put(tx, ty, 1);
        auto& pos = j->gameObject()->localPosition;
        if (c.sideways) {
            pos.x = c.from;
            j->X = c.to;
        } else {
            pos.y = c.from;
            j->Y = c.to;
        }
        b.frames(1);
        const float moved = c.sideways ? pos.x - c.from : pos.y - c.from;
        EXPECT_NEAR(std::fabs(moved), 8.0f / 60, 1e-4);
        EXPECT_TRUE(j->isMove);
        EXPECT_FALSE(colliderOn(j));
        b.frames(8);  // one unit at 8 units per second takes 0.125 s
        // Exact equality is meant: steps of 8/60 do not divide one unit evenly, so the last step
        // has to end on the target and not beyond it.
        EXPECT_EQ(c.sideways ? pos.x : pos.y, c.to);
        EXPECT_EQ(c.sideways ? j->X : j->Y, -1.0f);
        EXPECT_FALSE(j->isMove);
        EXPECT_TRUE(colliderOn(j));
        b.frames(3);
        // Processing would copy the position into x. The target columns here are 4, 2 and 3, so a
        // 0 proves that it did not run.
        EXPECT_EQ(j->x, 0) << "a slide does not start processing";
        EXPECT_TRUE(j->listX.empty());
    }
}

TEST(JewelSlide, ASlowFrameThatLandsOnTheCellStillEndsTheSlide) {
    // At 20 frames a second a step is 0.4 units: from 0.2 short the slide lands exactly on the cell.
    for (bool sideways : {true, false}) {
        JewelTestBoard b;
        Jewel* j = b.put(4, 5, 1);
        auto& pos = j->gameObject()->localPosition;
        (sideways ? pos.x : pos.y) -= 1;
        (sideways ? j->X : j->Y) = sideways ? 4.0f : 5.0f;
        // Two steps cover 0.8 units, the third reaches the cell, and the last two leave room for
        // the slide to finish.
        for (int i = 0; i < 5; ++i) b.eng.step(1.0f / 20.0f);
        EXPECT_EQ(pos, engine::Vec3(4, 5, -1));
        EXPECT_EQ(sideways ? j->X : j->Y, -1.0f);
        EXPECT_FALSE(j->isMove) << (sideways ? "sideways" : "vertical");
        EXPECT_TRUE(colliderOn(j));
    }
}

TEST(JewelSlide, AFallCancelsAVerticalSlide) {
    JewelTestBoard b;
    Jewel* j = b.put(3, 0, 1);
    j->gameObject()->localPosition.y = 2;
    j->Y = 1;
    // Both targets are set at once. The fall has to win: the jewel ends on row 0, whereas the
    // slide would have stopped it on row 1.
    j->baseY = 0;
    b.frames(1);
    EXPECT_EQ(j->Y, -1.0f);
    b.frames(30);
    EXPECT_EQ(j->gameObject()->localPosition.y, 0.0f);
}

TEST(JewelSlide, NothingSlidesWhileTheGameIsPaused) {
    JewelTestBoard b;
    Jewel* j = b.put(4, 4, 1);
    j->gameObject()->localPosition.x = 3;
    j->X = 4;
    b.eng.timeScale = 0;
    b.frames(30);
    EXPECT_EQ(j->gameObject()->localPosition.x, 3.0f);
    // The target is kept through the pause, so the slide is still pending and not dropped.
    EXPECT_EQ(j->X, 4.0f);
}

TEST(JewelWin, TheStarJewelWinsOnTheLowestCellOfItsColumn) {
    struct Case {
        const char* name;
        int holesBelow;  // rows 0 .. holesBelow-1 of the column are holes
        float localY;
        bool wins;
    };
    const Case cases[] = {
        {"row 0 of a full column", 0, 0, true},
        {"row 1 of a full column", 0, 1, false},
        {"row 2 above two holes", 2, 2, true},
        {"row 3 above two holes", 2, 3, false},
        {"nearly on row 2 above two holes", 2, 2.1f, true},
        {"a column without cells", 9, 0, false},
    };
    for (const Case& c : cases) {
        JewelTestBoard b;
        for (int y = 0; y < c.holesBelow; ++y) CellScript::map(5, y) = 0;
        Jewel* star = b.put(5, c.holesBelow < 9 ? c.holesBelow : 0, kStarJewel);
        // Only the local position changes, not the grid cell. The first two cases share cell (5,0)
        // and differ just in height, so the answer follows from where the jewel is drawn, with
        // some tolerance: 2.1 still counts as row 2.
        star->gameObject()->localPosition.y = c.localY;
        EXPECT_EQ(star->WinChecker(), c.wins) << c.name;
    }
}

TEST(JewelWin, LandingOrSlidingOntoTheLowestCellCallsTheWin) {
    struct Case {
        const char* name;
        int type;
        bool slide;
        int holesBelow;
        bool wins;
    };
    const Case cases[] = {
        {"the star falls onto row 0", 99, false, 0, true},
        {"the star falls onto a raised lowest cell", 99, false, 2, true},
        {"the star slides down onto row 0", 99, true, 0, true},
        {"another jewel falls onto row 0", 3, false, 0, false},
    };
    for (const Case& c : cases) {
        JewelTestBoard b;
        Menu* menu = makeTop();
        for (int y = 0; y < c.holesBelow; ++y) CellScript::map(5, y) = 0;
        Jewel* j = b.put(5, c.holesBelow, c.type);
        j->gameObject()->localPosition.y = c.holesBelow + 3.0f;
        if (c.slide) j->Y = static_cast<float>(c.holesBelow);
        else j->baseY = static_cast<float>(c.holesBelow);
        // Ten frames are about 0.17 s, so neither a fall nor a slide has arrived and a win here
        // would be premature. The 50 frames after it bring the total to 1 s, enough for both.
        b.frames(10);  // three units take 0.3 s falling, 0.375 s sliding
        EXPECT_FALSE(Menu::IsWin) << c.name << ": too early";
        b.frames(50);
        EXPECT_EQ(Menu::IsWin, c.wins) << c.name;
        (void)menu;
    }
}

TEST(JewelWin, TheStarJewelAboveTheLowestCellDoesNotWin) {
    JewelTestBoard b;
    makeTop();
    b.put(5, 0, 2);
    Jewel* star = b.put(5, 1, kStarJewel);
    star->gameObject()->localPosition.y = 4;
    star->baseY = 1;
    b.frames(60);
    // Confirms that the star has landed, since otherwise the missing win would prove nothing.
    EXPECT_EQ(star->gameObject()->localPosition.y, 1.0f);
    EXPECT_FALSE(Menu::IsWin);
}

TEST(JewelSlide, AJewelDestroyedWhileSlidingStaysUntouchable) {
    JewelTestBoard b;
    Jewel* j = b.put(4, 4, 1);
    j->gameObject()->localPosition.x = 3;
    j->X = 4;
    b.frames(2);
    j->Destroying();
    // Two frames covered about 0.27 units and the rest needs about 0.09 s, so the slide ends
    // within these ten frames. Its end normally turns the collider back on, which must not happen
    // for a destroyed jewel.
    b.frames(10);
    EXPECT_EQ(j->gameObject()->localPosition.x, 4.0f);
    EXPECT_EQ(j->X, -1.0f);
    EXPECT_FALSE(colliderOn(j));
}
