// Swap input: selecting by press, the target by drag or by a second tap, targets that drop or
// keep the selection, refused swaps and the cooldown, and the colour bomb.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "board/BoardCodes.h"
#include "engine/InputScript.h"
#include "input/TouchTestBoard.h"
#include "play/Effect.h"
#include "scenes/Launch.h"

using namespace t7;
using engine::Vec2;

namespace {

constexpr float kDt = PlayDriver::kStep;

struct TouchSwap : ::testing::Test {
    PlayDriver d{7};
    std::string board = swapBoard();
    void SetUp() override {
        resetPlayStatics();
        d.startLevel("t7_plain", 1, board);
        settle(d);
        d.takeSounds();
    }
    void tap(int x, int y) {
        d.pressCell(x, y);
        d.frames(1);
        d.releaseCell(x, y);
        d.frames(1);
    }
    // Runs an input script in screen pixels; its frame 1 is the next frame.
    void runScript(const std::string& text) {
        std::string error;
        auto script = engine::InputScript::parse(text, "swap.script", error);
        ASSERT_TRUE(script) << error;
        std::uint64_t last = 0;
        for (auto& e : script->events()) last = std::max(last, e.frame);
        for (std::uint64_t f = 1; f <= last; ++f) {
            script->apply(f, d.eng->input, game::boardCellToScreen);
            d.eng->step(kDt);
        }
    }
};

// ---------------------------------------------------------------- accepted swaps

enum class Gesture { Drag, TwoTaps, ScriptedDrag, ScriptedTaps };

struct GestureCase : TouchSwap, ::testing::WithParamInterface<Gesture> {};

std::string pixelScript(Gesture g) {
    auto pa = *game::boardCellToScreen(2, 0);
    auto pb = *game::boardCellToScreen(3, 0);
    std::ostringstream s;
    if (g == Gesture::ScriptedDrag) {
        s << "1 press " << pa.x << " " << pa.y << "\n"
          << "2 move " << pa.x + 20 << " " << pa.y << "  # still over the selected jewel\n"
          << "3 move " << pb.x << " " << pb.y << "  # onto the neighbour: the swap\n"
          << "3 release " << pb.x << " " << pb.y << "\n";
    } else {
        s << "1 press " << pa.x << " " << pa.y << "\n"
          << "2 release " << pa.x << " " << pa.y << "\n"
          << "5 press " << pb.x << " " << pb.y << "  # the second tap is the target\n"
          << "5 release " << pb.x << " " << pb.y << "\n";
    }
    return s.str();
}

std::string gestureName(Gesture g) {
    static const char* const names[] = {"Drag", "TwoTaps", "ScriptedDrag", "ScriptedTaps"};
    return names[static_cast<int>(g)];
}

TEST_P(GestureCase, ExchangesTheJewelsAndStartsTheCooldown) {
    auto* a = jewelObj(2, 0);
    auto* b = jewelObj(3, 0);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(jewelAt(2, 0)->type, 1) << "the start position was not used";

    switch (GetParam()) {
        case Gesture::Drag:
            d.pressCell(2, 0);
            d.frames(1);
            EXPECT_TRUE(markerOn(2, 0));
            EXPECT_TRUE(touch()->ishold);
            d.moveCell(3, 0);
            d.frames(1);
            break;
        case Gesture::TwoTaps:
            tap(2, 0);
            EXPECT_EQ(touch()->JewelSelected.get(), a) << "the selection outlives the release";
            d.pressCell(3, 0);  // a press on a jewel while one is selected is the target
            d.frames(1);
            break;
        case Gesture::ScriptedDrag:
        case Gesture::ScriptedTaps:
            runScript(pixelScript(GetParam()));
            break;
    }

    Touch* t = touch();
    EXPECT_EQ(jewelObj(2, 0), b);
    EXPECT_EQ(jewelObj(3, 0), a);
    EXPECT_EQ(a->GetComponent<Jewel>()->PosMap, Vec2(3, 0));
    EXPECT_EQ(b->GetComponent<Jewel>()->PosMap, Vec2(2, 0));
    EXPECT_FALSE(t->ishold);
    EXPECT_FALSE(t->JewelSelected);
    EXPECT_FALSE(t->JewelMatch);
    EXPECT_FALSE(markerOn(2, 0));
    EXPECT_FALSE(markerOn(3, 0));
    EXPECT_TRUE(t->isMove);
    EXPECT_NEAR(Touch::supportTimeRp, 1.5f - kDt, 1e-4);
    // The run 0 0 0 goes with the jewel that came from the right; the other one stays at x = 3.
    d.seconds(0.4f);
    EXPECT_TRUE(b->GetComponent<Jewel>()->isDestroy);
    EXPECT_FALSE(a->GetComponent<Jewel>()->isDestroy);
    EXPECT_FALSE(heard(d.takeSounds(), "unSwap"));
    const auto& swaps = engine::DumpLog::lists()["swaps"];
    ASSERT_EQ(swaps.size(), 1u);
    EXPECT_TRUE(swaps[0].ends_with(" 2,0 3,0 swap")) << swaps[0];
}

INSTANTIATE_TEST_SUITE_P(TouchSwap, GestureCase,
                         ::testing::Values(Gesture::Drag, Gesture::TwoTaps, Gesture::ScriptedDrag,
                                           Gesture::ScriptedTaps),
                         [](const auto& info) { return gestureName(info.param); });

// ---------------------------------------------------------------- targets that end or keep the selection

struct FarTarget {
    const char* name;
    int x, y;
    friend std::ostream& operator<<(std::ostream& os, const FarTarget& t) {
        return os << t.name << " (" << t.x << "," << t.y << ")";
    }
};
struct FarTargetCase : TouchSwap, ::testing::WithParamInterface<FarTarget> {};

TEST_P(FarTargetCase, DropsTheSelectionWithoutCooldown) {
    const auto before = JewelSpawn::JewelList;
    d.pressCell(2, 0);
    d.frames(1);
    ASSERT_TRUE(markerOn(2, 0));
    const float rp = Touch::supportTimeRp;
    d.pressCell(GetParam().x, GetParam().y);
    d.frames(1);
    Touch* t = touch();
    EXPECT_FALSE(t->JewelSelected);
    EXPECT_FALSE(t->JewelMatch);
    EXPECT_FALSE(t->ishold);
    EXPECT_FALSE(t->isCheck);
    EXPECT_FALSE(t->isMove) << "no cooldown";
    EXPECT_FALSE(markerOn(2, 0));
    EXPECT_LE(Touch::supportTimeRp, rp) << "the search timer keeps running, it is not restarted";
    EXPECT_NE(Touch::supportTimeRp, 1.5f);
    for (int i = 0; i < kBoardCols * kBoardRows; ++i) EXPECT_EQ(JewelSpawn::JewelList.cells[i], before.cells[i]);
    // The next press starts a new selection at once.
    d.pressCell(4, 4);
    d.frames(1);
    EXPECT_EQ(t->JewelSelected.get(), jewelObj(4, 4));
}

INSTANTIATE_TEST_SUITE_P(TouchSelection, FarTargetCase,
                         ::testing::Values(FarTarget{"Diagonal", 3, 1}, FarTarget{"TwoAway", 4, 0},
                                           FarTarget{"FarAbove", 2, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

enum class Elsewhere { SelectedJewel, NothingThere, PauseButton };
struct ElsewhereCase : TouchSwap, ::testing::WithParamInterface<Elsewhere> {};

std::string elsewhereName(Elsewhere e) {
    static const char* const names[] = {"SelectedJewel", "NothingThere", "PauseButton"};
    return names[static_cast<int>(e)];
}

TEST_P(ElsewhereCase, KeepsTheSelection) {
    auto* a = jewelObj(2, 0);
    d.pressCell(2, 0);
    d.frames(1);
    switch (GetParam()) {
        case Elsewhere::SelectedJewel: d.pressCell(2, 0); break;
        case Elsewhere::NothingThere: d.press(240, 795); break;  // below the board
        case Elsewhere::PauseButton: {
            auto p = pixelOf(d.find("pause"));
            d.press(p.x, p.y);
            break;
        }
    }
    d.frames(1);
    d.release(240, 795);
    d.frames(3);
    Touch* t = touch();
    EXPECT_EQ(t->JewelSelected.get(), a);
    EXPECT_TRUE(t->ishold);
    EXPECT_TRUE(markerOn(2, 0));
    EXPECT_FALSE(t->isMove);
    EXPECT_EQ(jewelObj(2, 0), a);
    // The selection still takes its neighbour.
    if (GetParam() != Elsewhere::PauseButton) {
        d.pressCell(3, 0);
        d.frames(1);
        EXPECT_EQ(jewelObj(3, 0), a);
    }
}

INSTANTIATE_TEST_SUITE_P(TouchSelection, ElsewhereCase,
                         ::testing::Values(Elsewhere::SelectedJewel, Elsewhere::NothingThere, Elsewhere::PauseButton),
                         [](const auto& info) { return elsewhereName(info.param); });

// Swaps go between jewels at rest on their cells: a moving first jewel is not selected, and a
// moving target is not taken until it rests under the pointer.
TEST_F(TouchSwap, BothJewelsMustBeStill) {
    struct Case {
        const char* name;
        bool firstMoves, firstDestroyed, targetMoves;
        bool selected, swapped;
    };
    const Case cases[] = {
        {"first moving", true, false, false, false, false},
        {"first being destroyed", false, true, false, false, false},
        {"target moving", false, false, true, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Jewel* first = jewelAt(2, 0);
        Jewel* target = jewelAt(3, 0);
        first->isMove = c.firstMoves;
        first->isDestroy = c.firstDestroyed;
        target->isMove = c.targetMoves;
        d.pressCell(2, 0);
        d.frames(1);
        EXPECT_EQ(touch()->JewelSelected.get() == first->gameObject(), c.selected);
        if (!c.selected) {
            first->isMove = false;
            first->isDestroy = false;
            continue;
        }
        d.pressCell(3, 0);
        d.frames(1);
        EXPECT_EQ(jewelObj(3, 0) == first->gameObject(), c.swapped);
        if (c.targetMoves) {
            EXPECT_EQ(touch()->JewelSelected.get(), first->gameObject()) << "the selection waits";
            target->isMove = false;
            d.frames(1);
            EXPECT_EQ(jewelObj(3, 0), first->gameObject()) << "taken once it rests under the pointer";
        }
    }
}

// ---------------------------------------------------------------- selections that end by themselves

enum class Stale { Destroyed, Falls, Rebuilt };
struct StaleCase : TouchSwap, ::testing::WithParamInterface<Stale> {};

std::string staleName(Stale s) {
    static const char* const names[] = {"Destroyed", "Falls", "Rebuilt"};
    return names[static_cast<int>(s)];
}

bool anyMarker() {
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (markerOn(x, y)) return true;
    return false;
}

// A selection ends with its jewel: its marker goes from the cell it was put on, and the jewels
// that then arrive under the resting pointer start no swap.
TEST_P(StaleCase, TheSelectionIsDroppedWithItsMarker) {
    tap(2, 1);
    Touch* t = touch();
    ASSERT_EQ(t->JewelSelected.get(), jewelObj(2, 1));
    ASSERT_TRUE(markerOn(2, 1));
    engine::DumpLog::lists()["swaps"].clear();
    switch (GetParam()) {
        case Stale::Destroyed: jewelAt(2, 1)->Destroying(); break;
        case Stale::Falls: jewelAt(2, 0)->Destroying(); break;  // the selected jewel falls into its place
        case Stale::Rebuilt: JewelSpawn::isRespawn = true; break;
    }
    d.seconds(0.5f);  // the drop pass has begun
    EXPECT_FALSE(t->ishold);
    EXPECT_FALSE(t->JewelSelected);
    d.seconds(2.0f);
    EXPECT_FALSE(t->ishold);
    EXPECT_FALSE(anyMarker());
    EXPECT_TRUE(engine::DumpLog::lists()["swaps"].empty()) << "no swap attempt without input";
    EXPECT_FALSE(t->isMove);
}

INSTANTIATE_TEST_SUITE_P(TouchSelection, StaleCase, ::testing::Values(Stale::Destroyed, Stale::Falls, Stale::Rebuilt),
                         [](const auto& info) { return staleName(info.param); });

// A jewel whose last slide has not begun yet is swapped from and to board positions, so both
// come to rest on their new cells.
TEST_F(TouchSwap, SlidesGoBetweenBoardPositions) {
    auto* a = jewelObj(2, 0);
    auto* b = jewelObj(3, 0);
    b->localPosition.x = 4;  // as if its slide from (4, 0) had not begun
    touch()->WaitToBack(a, b);
    EXPECT_EQ(a->GetComponent<Jewel>()->X, 3);
    EXPECT_EQ(a->GetComponent<Jewel>()->Y, 0);
    EXPECT_EQ(b->GetComponent<Jewel>()->X, 2);
    d.seconds(0.5f);
    EXPECT_EQ(a->localPosition, engine::Vec3(3, 0, -1));
    EXPECT_EQ(a->GetComponent<Jewel>()->PosMap, Vec2(3, 0));
}

// ---------------------------------------------------------------- refused swaps

TEST_F(TouchSwap, RefusedSwapNudgesBothPlaysUnswapAndLocksInputForAFifthOfASecond) {
    // (4,3) and (5,3) make no run either way.
    auto* a = jewelObj(4, 3);
    auto* b = jewelObj(5, 3);
    d.pressCell(4, 3);
    d.frames(1);
    d.moveCell(5, 3);
    d.frames(1);

    Touch* t = touch();
    EXPECT_EQ(jewelObj(4, 3), a);
    EXPECT_EQ(jewelObj(5, 3), b);
    EXPECT_EQ(a->GetComponent<Jewel>()->PosMap, Vec2(4, 3));
    EXPECT_EQ(renderState(a), 13) << "nudges right, towards its partner";
    EXPECT_EQ(renderState(b), 12) << "nudges left";
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"unSwap"});
    EXPECT_NEAR(Touch::supportTimeRp, 1.5f - kDt, 1e-4);
    EXPECT_FALSE(t->JewelSelected);
    EXPECT_FALSE(markerOn(4, 3));
    ASSERT_EQ(engine::DumpLog::lists()["swaps"].size(), 1u);
    EXPECT_TRUE(engine::DumpLog::lists()["swaps"][0].ends_with(" 4,3 5,3 refused"));

    // The cooldown: 0.2 s in which a press selects nothing.
    EXPECT_TRUE(t->isMove);
    d.frames(10);
    d.releaseCell(5, 3);
    d.pressCell(1, 4);
    d.frames(1);
    EXPECT_TRUE(t->isMove);
    EXPECT_FALSE(t->JewelSelected);
    d.frames(2);
    EXPECT_FALSE(t->isMove);
    EXPECT_FLOAT_EQ(t->clicktime, 0.2f);
    d.pressCell(1, 4);
    d.frames(1);
    EXPECT_EQ(t->JewelSelected.get(), jewelObj(1, 4));
    // Both jewels are back at rest, unmoved.
    d.seconds(0.3f);
    EXPECT_EQ(renderState(a), 100);
    EXPECT_EQ(renderState(b), 100);
    EXPECT_EQ(a->localPosition, engine::Vec3(4, 3, -1));
}

// ---------------------------------------------------------------- the colour bomb

enum class Bomb { WithJewel, JewelOntoBomb, WithStar, TwoBombs };
struct BombCase : TouchSwap, ::testing::WithParamInterface<Bomb> {
    void SetUp() override {
        // A colour bomb at (3,1); its right neighbour (4,1) is of type 4, or a second bomb.
        std::map<std::pair<int, int>, int> over = {{{3, 1}, 9}};
        if (GetParam() == Bomb::TwoBombs) over[{4, 1}] = 9;
        board = swapBoard(over);
        TouchSwap::SetUp();
    }
};

std::string bombName(Bomb b) {
    static const char* const names[] = {"WithJewel", "JewelOntoBomb", "WithStar", "TwoBombs"};
    return names[static_cast<int>(b)];
}

TEST_P(BombCase, SweepsTheTargetsKindOrIsRefusedWithTheStar) {
    auto* bomb = jewelObj(3, 1);
    auto* other = jewelObj(4, 1);
    ASSERT_EQ(bomb->GetComponent<Jewel>()->type, kColourBomb);
    if (GetParam() == Bomb::WithStar) other->GetComponent<Jewel>()->type = kStarJewel;
    const int swept = other->GetComponent<Jewel>()->type;
    std::vector<engine::Ref<engine::GameObject>> sameKind;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (jewelAt(x, y)->type == swept) sameKind.emplace_back(jewelObj(x, y));

    const bool fromBomb = GetParam() != Bomb::JewelOntoBomb;
    d.pressCell(fromBomb ? 3 : 4, 1);
    d.frames(1);
    d.moveCell(fromBomb ? 4 : 3, 1);
    d.frames(1);

    if (GetParam() == Bomb::WithStar) {
        // Neither jewel sweeps; the ordinary run test refuses the swap.
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"unSwap"});
        EXPECT_FALSE(Editor::down);
        EXPECT_EQ(jewelObj(3, 1), bomb);
        EXPECT_EQ(jewelObj(4, 1), other);
        EXPECT_FALSE(bomb->GetComponent<Jewel>()->isDestroy);
        return;
    }
    // Both head for each other's place and are destroyed; the grid is not exchanged.
    EXPECT_TRUE(Editor::down) << "the sweep blocks input";
    EXPECT_FALSE(Menu::isRun) << "and stops the time bar";
    EXPECT_TRUE(bomb->GetComponent<Jewel>()->isDestroy);
    EXPECT_TRUE(other->GetComponent<Jewel>()->isDestroy);
    EXPECT_EQ(bomb->GetComponent<Jewel>()->X, 4);
    EXPECT_EQ(other->GetComponent<Jewel>()->X, 3);
    EXPECT_TRUE(touch()->isMove);

    d.seconds(0.3f * static_cast<float>(sameKind.size()) + 1.0f);
    EXPECT_FALSE(Editor::down);
    EXPECT_TRUE(Menu::isRun);
    for (auto& r : sameKind) EXPECT_FALSE(r) << "every jewel of the swept kind is gone";
}

// The sweep's first step runs at once: it may already destroy the target (the first of its kind
// in the sweep's order) or, with two bombs, the selected bomb. Each jewel is still destroyed once.
TEST(TouchColourBombOnce, EachJewelIsDestroyedOnce) {
    struct Case {
        const char* name;
        std::map<std::pair<int, int>, int> over;
        int ax, ay, bx, by;
    };
    const Case cases[] = {
        {"the target is the first of its kind", {{{2, 1}, 9}}, 2, 1, 2, 0},  // (2, 0) holds the only 1
        {"two bombs", {{{3, 1}, 9}, {{4, 1}, 9}}, 3, 1, 4, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetPlayStatics();
        PlayDriver d{7};
        d.startLevel("t7_plain", 1, swapBoard(c.over));
        settle(d);
        const int counted = Effect::bonusLighting;
        d.pressCell(c.ax, c.ay);
        d.frames(1);
        d.moveCell(c.bx, c.by);
        d.frames(1);
        d.seconds(0.3f);  // both have been scored; the sweep has met nothing else yet
        EXPECT_EQ(Effect::bonusLighting - counted, 2) << "two jewels destroyed, each counted once";
    }
}

INSTANTIATE_TEST_SUITE_P(TouchColourBomb, BombCase,
                         ::testing::Values(Bomb::WithJewel, Bomb::JewelOntoBomb, Bomb::WithStar, Bomb::TwoBombs),
                         [](const auto& info) { return bombName(info.param); });

}  // namespace
