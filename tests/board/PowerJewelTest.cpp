// Runs made by swaps: which jewels go, which become bombs or colour bombs, who plays the clear
// sound, and how many random lightning strikes follow.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "board/BoardCodes.h"
#include "board/Editor.h"
#include "board/PowerJewelBoard.h"
#include "input/Touch.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace special;
using Pos = std::pair<int, int>;

namespace {

struct RunCase {
    const char* name;
    Overrides board;
    Pos from, to;                 // a swap: the jewel at `from` moves to `to`
    std::set<Pos> destroyed;      // jewels that started their destroy routine
    std::optional<Pos> sound;     // the jewel that plays the clear sound
    std::optional<Pos> bomb;      // a jewel that is a bomb after the processing
    std::optional<Pos> colourBomb;
    int strikes;
    int presetPower = kNoPower;   // power given beforehand to the jewel at `powerAt`
    Pos powerAt{-1, -1};
    // Runs that no still board can be swapped into (three equal jewels already side by side would
    // have gone when they landed): these types are set at one instant and only the jewel at `to`
    // is processed, as if it had just come to rest there.
    Overrides set = {};
};

void PrintTo(const RunCase& c, std::ostream* os) { *os << c.name; }

class SwapRuns : public ::testing::TestWithParam<RunCase> {};

TEST_P(SwapRuns, ProcessingOneFrameAfterTheSwap) {
    const RunCase& c = GetParam();
    PlayDriver d(7);
    startSettled(d, "t6_board", c.board);
    ObjRef powered;
    if (c.presetPower) {
        powered = JewelSpawn::JewelList(c.powerAt.first, c.powerAt.second);
        jewelOf(powered)->PowerUp = c.presetPower;
    }

    // Where every jewel will be once the swap has exchanged the two.
    BoardGrid<ObjRef> jewels = snapshot();
    const int strikesBefore = Editor::strikes;
    if (c.set.empty()) {
        std::swap(jewels(c.from.first, c.from.second), jewels(c.to.first, c.to.second));
        swapByPointer(d, c.from.first, c.from.second, c.to.first, c.to.second);
    } else {
        for (auto [x, y, type] : c.set) jewelAt(x, y)->type = type;
        jewelAt(c.to.first, c.to.second)->JewelProcessing();
    }
    // Processing waits one frame: nothing is destroyed yet.
    for (auto [x, y] : c.destroyed) EXPECT_FALSE(jewelOf(jewels(x, y))->isDestroy) << x << "," << y;
    d.frames(1);

    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows - 1; ++y) {  // row 8 holds the ice that random strikes break
            Jewel* j = jewelOf(jewels(x, y));
            ASSERT_NE(j, nullptr) << x << "," << y;
            const bool gone = c.destroyed.count({x, y}) > 0;
            EXPECT_EQ(j->isDestroy, gone) << x << "," << y;
            EXPECT_EQ(JewelSpawn::JewelList(x, y) == jewels(x, y), !gone) << x << "," << y;
            EXPECT_EQ(j->isSound, c.sound == Pos(x, y)) << x << "," << y;
        }
    }
    if (c.bomb) {
        Jewel* b = jewelOf(jewels(c.bomb->first, c.bomb->second));
        EXPECT_EQ(b->PowerUp, kBombPower);
        EXPECT_EQ(b->type, 0);
        ASSERT_EQ(b->render()->childCount(), 1);
        EXPECT_EQ(b->render()->GetChild(0)->name, "BombMarker(Clone)");
        // The cell under a new bomb takes one layer hit.
        EXPECT_EQ(cellAt(c.bomb->first, c.bomb->second)->Type, 8);
    }
    if (c.colourBomb) {
        Jewel* b = jewelOf(jewels(c.colourBomb->first, c.colourBomb->second));
        EXPECT_EQ(b->type, kColourBomb);
        EXPECT_EQ(b->PowerUp, kColourBomb);
        EXPECT_FALSE(b->render()->GetComponent<engine::SpriteDisplay>()->enabled);
        ASSERT_EQ(b->render()->childCount(), 1);
        EXPECT_EQ(b->render()->GetChild(0)->name, "ColorBomb(Clone)");
    }
    // A jewel that already had a power and was not destroyed keeps it unchanged.
    if (powered && !jewelOf(powered)->isDestroy) {
        EXPECT_EQ(jewelOf(powered)->PowerUp, c.presetPower);
        EXPECT_EQ(jewelOf(powered)->render()->childCount(), 0);
    }
    EXPECT_EQ(Editor::strikes - strikesBefore, c.strikes);

    // 0.2 s later the destroyed jewels play their animation; the clear sound comes once at most.
    d.takeSounds();
    d.seconds(0.2f);
    const auto sounds = d.takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "jewelclr"), c.sound ? 1 : 0);
}

// Rows of the cases use types 0 and 1, which the quiet pattern never holds.
const RunCase kRunCases[] = {
    {"RowOfThreeSmallestXSounds", {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}, {2, 1}, {2, 0},
     {{0, 0}, {1, 0}, {2, 0}}, Pos{0, 0}, {}, {}, 0},
    {"ColumnOfThreeProcessingJewelSounds", {{3, 1, 1}, {3, 2, 1}, {4, 0, 1}}, {4, 0}, {3, 0},
     {{3, 0}, {3, 1}, {3, 2}}, Pos{3, 0}, {}, {}, 0},
    {"FourCompletedAtSecondBecomesBomb", {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}}, {1, 1}, {1, 0},
     {{0, 0}, {2, 0}, {3, 0}}, Pos{0, 0}, Pos{1, 0}, {}, 1},
    {"FourCompletedAtFourthMakesBombAtSecond", {{0, 0, 0}, {1, 0, 0}}, {}, {3, 0},
     {{0, 0}, {2, 0}, {3, 0}}, Pos{0, 0}, Pos{1, 0}, {}, 1, kNoPower, {-1, -1}, {{2, 0, 0}, {3, 0, 0}}},
    {"FourWhoseChosenJewelIsAlreadyABomb", {{0, 0, 0}, {1, 0, 0}}, {}, {3, 0},
     {{0, 0}, {2, 0}, {3, 0}}, Pos{0, 0}, {}, {}, 0, kBombPower, {1, 0}, {{2, 0, 0}, {3, 0, 0}}},
    // The processing jewel carries row lightning: it is destroyed as well and sets its power off.
    {"FourWhoseProcessingJewelHasAPower", {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}}, {1, 1}, {1, 0},
     {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, Pos{0, 0}, {}, {}, 0, kRowLightning, {1, 1}},
    {"FiveCompletedInTheMiddleBecomesColourBomb", {{0, 0, 0}, {1, 0, 0}, {3, 0, 0}, {4, 0, 0}, {2, 1, 0}},
     {2, 1}, {2, 0}, {{0, 0}, {1, 0}, {3, 0}, {4, 0}}, Pos{0, 0}, {}, Pos{2, 0}, 2},
    {"FiveCompletedAtAnEndOnlyThatJewelGoes", {{0, 0, 0}, {1, 0, 0}}, {}, {4, 0}, {{4, 0}}, {}, {}, {}, 0, kNoPower,
     {-1, -1}, {{2, 0, 0}, {3, 0, 0}, {4, 0, 0}}},
    // An L with its corner at (2, 0), completed from the left. Its first entry is the colour bomb's
    // own place, so no jewel plays the clear sound.
    {"LCrossingBecomesColourBomb", {{3, 0, 0}, {4, 0, 0}, {2, 1, 0}, {2, 2, 0}, {1, 0, 0}}, {1, 0}, {2, 0},
     {{3, 0}, {4, 0}, {2, 1}, {2, 2}}, {}, {}, Pos{2, 0}, 2},
    // A T: the bar along row 2, the stem down column 2, completed from above.
    {"TCrossingBecomesColourBomb", {{1, 2, 0}, {3, 2, 0}, {2, 1, 0}, {2, 0, 0}, {2, 3, 0}}, {2, 3}, {2, 2},
     {{1, 2}, {3, 2}, {2, 0}, {2, 1}}, Pos{1, 2}, {}, Pos{2, 2}, 2},
};

INSTANTIATE_TEST_SUITE_P(Runs, SwapRuns, ::testing::ValuesIn(kRunCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SpecialJewels, ProcessingJewelWithAPowerSetsItOff) {
    PlayDriver d(7);
    startSettled(d, "t6_board", {{0, 0, 0}, {2, 0, 0}, {3, 0, 0}, {1, 1, 0}});
    jewelAt(1, 1)->PowerUp = kRowLightning;
    BoardGrid<ObjRef> before = snapshot();
    swapByPointer(d, 1, 1, 1, 0);
    d.frames(1);
    ASSERT_NE(JewelSpawn::JewelList(6, 0).get(), nullptr);
    d.seconds(0.2f);
    // Its row lightning takes the rest of row 0.
    for (int x = 4; x < kBoardCols; ++x) {
        EXPECT_TRUE(jewelOf(before(x, 0))->isDestroy) << x;
        EXPECT_FALSE(JewelSpawn::JewelList(x, 0)) << x;
    }
    EXPECT_EQ(countNamed("RowLightning(Clone)"), 1);
}

TEST(SpecialJewels, RunOfFourThroughACrossingMemberMakesNoBomb) {
    PlayDriver d(7);
    startSettled(d, "t6_board", {{0, 0, 0}, {1, 0, 0}});
    // The jewel at (1, 0) found a crossing in its own last processing.
    Jewel* member = jewelAt(1, 0);
    member->listX = {{0, 0}, {1, 0}, {2, 0}};
    member->listY = {{1, 0}, {1, 1}, {1, 2}};
    BoardGrid<ObjRef> before = snapshot();
    const int strikes = Editor::strikes;
    jewelAt(2, 0)->type = 0;
    jewelAt(3, 0)->type = 0;
    jewelAt(3, 0)->JewelProcessing();
    d.frames(1);
    // No bomb: the run goes like a run of three, except for the crossing member, which stays.
    EXPECT_TRUE(jewelOf(before(0, 0))->isDestroy);
    EXPECT_TRUE(jewelOf(before(2, 0))->isDestroy);
    EXPECT_TRUE(jewelOf(before(3, 0))->isDestroy);
    EXPECT_FALSE(member->isDestroy);
    EXPECT_EQ(member->PowerUp, kNoPower);
    EXPECT_EQ(Editor::strikes, strikes);
}

// ---------------------------------------------------------------- powers going off

std::set<Pos> missing(const BoardGrid<ObjRef>& before) {
    std::set<Pos> out;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (before(x, y) && JewelSpawn::JewelList(x, y) != before(x, y)) out.insert({x, y});
    return out;
}

TEST(SpecialJewels, BombInTheCornerTakesOnlyItsFourCells) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    jewelAt(0, 0)->PowerUp = kBombPower;
    BoardGrid<ObjRef> before = snapshot();
    jewelAt(0, 0)->Destroying();
    EXPECT_EQ(missing(before), (std::set<Pos>{{0, 0}}));
    d.takeSounds();
    d.seconds(0.2f);
    EXPECT_EQ(missing(before), (std::set<Pos>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
    EXPECT_EQ(countNamed("Explosion(Clone)"), 1);
    const auto sounds = d.takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "boom"), 1);
}

TEST(SpecialJewels, BombBreaksIceAroundIt) {
    PlayDriver d(3);
    startSettled(d, "t6_ice");
    jewelAt(0, 0)->PowerUp = kBombPower;
    BoardGrid<ObjRef> before = snapshot();
    jewelAt(0, 0)->Destroying();
    d.seconds(0.2f);
    // Diagonal ice is only reached by the area: it breaks and its jewel stays.
    EXPECT_EQ(CellScript::map(1, 1), 9);
    EXPECT_EQ(cellAt(1, 1)->Type, 9);
    EXPECT_EQ(JewelSpawn::JewelList(1, 1), before(1, 1));
    EXPECT_FALSE(jewelOf(before(1, 1))->isDestroy);
    // The ice right of the bomb breaks first by the neighbour breaks of the bomb's own cell, so the
    // area then finds a plain cell there and destroys its jewel.
    EXPECT_EQ(CellScript::map(1, 0), 9);
    EXPECT_TRUE(jewelOf(before(1, 0))->isDestroy);
    EXPECT_EQ(missing(before), (std::set<Pos>{{0, 0}, {0, 1}, {1, 0}}));
}

TEST(SpecialJewels, RowLightningThroughLocksAndTheStar) {
    PlayDriver d(3);
    startSettled(d, "t6_locks");
    Jewel* star = jewelAt(5, 0);
    star->type = kStarJewel;
    star->PowerUp = kStarJewel;
    jewelAt(6, 0)->PowerUp = kRowLightning;
    BoardGrid<ObjRef> before = snapshot();
    jewelAt(6, 0)->Destroying();
    d.seconds(0.2f);
    // x = 0: the lock breaks and its jewel stays. x = 3: broken by the neighbour breaks of x = 2,
    // then destroyed like the others. The star stays. The ice above the row breaks.
    EXPECT_EQ(missing(before), (std::set<Pos>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {6, 0}}));
    EXPECT_EQ(CellScript::map(0, 0), 9);
    EXPECT_EQ(CellScript::map(3, 0), 9);
    EXPECT_EQ(CellScript::map(2, 1), 9);
    EXPECT_EQ(CellScript::map(4, 1), 9);
    EXPECT_EQ(JewelSpawn::JewelList(5, 0), before(5, 0));
    EXPECT_FALSE(star->isDestroy);
    EXPECT_EQ(countNamed("RowLightning(Clone)"), 1);
}

TEST(SpecialJewels, ColumnLightningFromRowZeroUp) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    jewelAt(3, 2)->PowerUp = kColumnLightning;
    BoardGrid<ObjRef> before = snapshot();
    jewelAt(3, 2)->Destroying();
    d.seconds(0.2f);
    // From row 0 up every jewel goes. The ice on top is broken by the neighbour breaks of row 7
    // just before the line reaches it, so its jewel goes too; the ice beside it only breaks.
    std::set<Pos> column;
    for (int y = 0; y < kBoardRows; ++y) column.insert({3, y});
    EXPECT_EQ(missing(before), column);
    EXPECT_EQ(CellScript::map(3, 8), 9);
    EXPECT_EQ(CellScript::map(2, 8), 9);
    EXPECT_EQ(CellScript::map(4, 8), 9);
    EXPECT_EQ(countNamed("ColumnLightning(Clone)"), 1);
}

TEST(SpecialJewels, StarSurvivesBombLightningAndItsOwnDestroyRoutine) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    Jewel* star = jewelAt(3, 3);
    star->type = kStarJewel;
    star->PowerUp = kStarJewel;
    jewelAt(2, 3)->PowerUp = kBombPower;  // its area covers the star
    jewelAt(0, 3)->PowerUp = kRowLightning;  // its row holds the star
    jewelAt(3, 0)->PowerUp = kColumnLightning;  // its column holds the star
    jewelAt(2, 3)->Destroying();
    jewelAt(0, 3)->Destroying();
    jewelAt(3, 0)->Destroying();
    star->Destroying();
    d.seconds(0.5f);
    EXPECT_EQ(JewelSpawn::JewelList(3, 3).get(), star->gameObject());
    EXPECT_FALSE(star->isDestroy);
    EXPECT_EQ(star->type, kStarJewel);
}

// ---------------------------------------------------------------- the colour sweep

TEST(SpecialJewels, ColourSweepHitsOneJewelEveryThreeTenths) {
    const std::vector<Pos> targets = {{0, 0}, {1, 2}, {3, 4}, {5, 1}, {6, 6}};  // in visiting order
    Overrides board;
    for (auto [x, y] : targets) board.emplace_back(x, y, 1);
    PlayDriver d(3);
    d.startLevel("t6_board", 1, boardText(board));
    d.seconds(5.2f);  // the time bar runs
    ASSERT_TRUE(Menu::isRun);
    BoardGrid<ObjRef> before = snapshot();
    auto* touch = d.find("Touch")->GetComponent<Touch>();
    const float timeLeft = MapLoader::time;

    // A struck jewel is removed 0.7 s after its routine began, so its reference may read empty.
    auto hit = [&](Pos p) { return !before(p.first, p.second) || jewelOf(before(p.first, p.second))->isDestroy; };

    touch->StartCoroutine(Editor::DestroyAllType(JewelSpawn::JewelList(1, 2)));
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The i-th jewel is hit after 0.3 s per jewel before it, not a frame earlier.
        for (std::size_t k = 0; k < targets.size(); ++k)
            EXPECT_EQ(hit(targets[k]), k <= i) << "step " << i << " jewel " << k;
        EXPECT_TRUE(Editor::down);
        EXPECT_FALSE(Menu::isRun);
        EXPECT_EQ(countNamed("LightningStrike(Clone)"), std::min<int>(static_cast<int>(i) + 1, 2));
        d.frames(17);
        if (i + 1 < targets.size()) {
            EXPECT_FALSE(hit(targets[i + 1])) << "step " << i;
        }
        d.frames(1);
    }
    // After the last wait the board takes input again and the bar runs on; it stood still meanwhile.
    EXPECT_FALSE(Editor::down);
    EXPECT_TRUE(Menu::isRun);
    EXPECT_FLOAT_EQ(MapLoader::time, timeLeft);
    for (const Pos& p : targets) EXPECT_FALSE(JewelSpawn::JewelList(p.first, p.second)) << p.first << "," << p.second;
}

TEST(SpecialJewels, ColourSweepBreaksALockInsteadOfItsJewel) {
    PlayDriver d(3);
    startSettled(d, "t6_locks", {{3, 0, 1}, {5, 5, 1}});
    BoardGrid<ObjRef> before = snapshot();
    auto* touch = d.find("Touch")->GetComponent<Touch>();
    touch->StartCoroutine(Editor::DestroyAllType(JewelSpawn::JewelList(5, 5)));
    // Column 3 comes first: the lock breaks, the jewel stays and is struck all the same.
    EXPECT_EQ(CellScript::map(3, 0), 9);
    EXPECT_EQ(JewelSpawn::JewelList(3, 0), before(3, 0));
    EXPECT_FALSE(jewelOf(before(3, 0))->isDestroy);
    EXPECT_EQ(countNamed("LightningStrike(Clone)"), 1);
    EXPECT_FALSE(jewelOf(before(5, 5))->isDestroy);
    d.seconds(0.3f);
    EXPECT_TRUE(jewelOf(before(5, 5))->isDestroy);
    EXPECT_FALSE(jewelOf(before(3, 0))->isDestroy);
}

// ---------------------------------------------------------------- the power gift

// One jewel gets the gift, and over many seeds both kinds of lightning are drawn.
TEST(SpecialJewels, PowerGiftMarksOneJewelWithRowOrColumnLightning) {
    int rows = 0, columns = 0;
    for (std::uint32_t seed = 1; seed <= 24; ++seed) {
        SCOPED_TRACE(seed);
        PlayDriver d(seed);
        startSettled(d, "t6_board");
        Editor::addLighting();
        int gifted = 0;
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y) {
                Jewel* j = jewelAt(x, y);
                if (j->PowerUp == kNoPower) continue;
                ++gifted;
                ASSERT_TRUE(j->PowerUp == kRowLightning || j->PowerUp == kColumnLightning);
                (j->PowerUp == kRowLightning ? rows : columns) += 1;
                ASSERT_EQ(j->render()->childCount(), 1);
                auto* marker = j->render()->GetChild(0);
                EXPECT_EQ(marker->name, "LightningMarker(Clone)");
                EXPECT_EQ(marker->localPosition, engine::Vec3(0, 0, -1.2f));
                EXPECT_FLOAT_EQ(marker->localRotation, j->PowerUp == kRowLightning ? 110.0f : 20.0f);
            }
        EXPECT_EQ(gifted, 1);
    }
    EXPECT_GT(rows, 0);
    EXPECT_GT(columns, 0);
}

TEST(SpecialJewels, PowerGiftFindsNothingWhenEveryJewelHasAPower) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) jewelAt(x, y)->PowerUp = kBombPower;
    Editor::addLighting();
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) EXPECT_EQ(jewelAt(x, y)->PowerUp, kBombPower);
    EXPECT_EQ(countNamed("LightningMarker(Clone)"), 0);
}

}  // namespace
