// Board operations: where special jewels are made, the lowest and highest cells of a column, and
// the targets of random lightning strikes.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "board/Editor.h"
#include "board/Process.h"
#include "board/PowerJewelBoard.h"
#include "play/MapLoader.h"

using namespace special;
using engine::Vec2;

namespace {

// Both ends are included, so rowRun(0, 3, 4) holds four cells, (0, 4) to (3, 4), left to right.
// The order matters to the tests that expect a cell by its place in the run. With x1 below x0 the
// run is empty.
std::vector<Vec2> rowRun(int x0, int x1, int y) {
    std::vector<Vec2> r;
    for (int x = x0; x <= x1; ++x) r.emplace_back(x, y);
    return r;
}

// Runs from the bottom up, both ends included: columnRun(2, 2, 5) is (2, 2), (2, 3), (2, 4), (2,
// 5).
std::vector<Vec2> columnRun(int x, int y0, int y1) {
    std::vector<Vec2> c;
    for (int y = y0; y <= y1; ++y) c.emplace_back(x, y);
    return c;
}

// One run list per direction and the cell where the special jewel should appear; an expected (-1,
// -1) means that none is made.
struct ChoiceCase {
    const char* name;
    bool bomb;  // powerUp1, else PowerUpType
    std::vector<Vec2> r, c;
    Vec2 expected;
};

class SpecialPlace : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SpecialPlace, OnAnEmptyBoard) {
    const ChoiceCase& k = GetParam();
    const Vec2 p = k.bomb ? Editor::powerUp1(k.r, k.c) : Editor::PowerUpType(k.r, k.c);
    EXPECT_EQ(p, k.expected);
}

// The bomb takes the second cell of a run of four: x 0 to 3 gives 1, y 2 to 5 gives 3. The colour
// bomb takes the third cell of a long run: x 0 to 5 gives 2, x 1 to 6 gives 3, y 4 to 8 gives 6.
// The two rows of six differ only in their start, so the choice must follow the run and not a
// fixed column. With runs both ways the shared cell wins, here (2, 2).
const ChoiceCase kChoices[] = {
    {"BombRowOfFourSecondFromLeft", true, rowRun(0, 3, 4), {}, {1, 4}},
    {"BombColumnOfFourSecondFromBottom", true, {}, columnRun(2, 2, 5), {2, 3}},
    {"BombNeedsExactlyFour", true, rowRun(0, 2, 4), {}, {-1, -1}},
    {"ColourBombRowOfSixFromZero", false, rowRun(0, 5, 1), {}, {2, 1}},
    {"ColourBombRowOfSixFromOne", false, rowRun(1, 6, 1), {}, {3, 1}},
    {"ColourBombColumnOfFive", false, {}, columnRun(5, 4, 8), {5, 6}},
    {"ColourBombCrossing", false, rowRun(1, 3, 2), columnRun(2, 0, 2), {2, 2}},
};

INSTANTIATE_TEST_SUITE_P(Choices, SpecialPlace, ::testing::ValuesIn(kChoices),
                         [](const auto& info) { return std::string(info.param.name); });

// Column codes from row 0 up, and the lowest and highest cells they give.
struct ColumnCase {
    // Needs kBoardRows entries, since the test reads one code for each row.
    std::vector<int> codes;
    int lowest, highest;
};

class ColumnCells : public ::testing::TestWithParam<ColumnCase> {};

TEST_P(ColumnCells, LowestAndHighest) {
    const ColumnCase& k = GetParam();
    // The map is shared between tests, so it is emptied first and only column 3 can hold cells.
    CellScript::map.fill(0);
    for (int y = 0; y < kBoardRows; ++y) CellScript::map(3, y) = k.codes[y];
    EXPECT_EQ(Editor::MinCell(3), k.lowest);
    EXPECT_EQ(Process::MaxCell(3), k.highest);
    // A column without cells gives -1 as its highest row, and ColumnNull has to agree with that.
    EXPECT_EQ(Process::ColumnNull(3), k.highest < 0);
}

// Codes of zero and below are holes. In the third column the -1 in row 1 is passed over, so the 24
// in row 4 is both lowest and highest; in the last one a lone -2 leaves no cell, hence -1 twice.
INSTANTIATE_TEST_SUITE_P(Columns, ColumnCells,
                         ::testing::Values(ColumnCase{{0, 0, 1, 1, 1, 0, 0, 0, 0}, 2, 4},
                                           ColumnCase{{9, 9, 9, 9, 9, 9, 9, 9, 95}, 0, 8},
                                           ColumnCase{{0, -1, 0, 0, 24, 0, 0, 0, 0}, 4, 4},
                                           ColumnCase{{0, 0, 0, 0, 0, 0, 0, 0, -2}, -1, -1}));

// ---------------------------------------------------------------- on a real board

TEST(Editor, NoSpecialJewelWhenAMemberIsACrossing) {
    PlayDriver d(2);
    startSettled(d, "t6_board");
    // Runs of three in both directions make the jewel at (2, 4) a crossing. The row from x 0 to 3
    // contains it and is refused, while the row from 3 to 6 misses it and passes.
    jewelAt(2, 4)->listX = rowRun(0, 2, 4);
    jewelAt(2, 4)->listY = columnRun(2, 2, 4);
    EXPECT_FALSE(Editor::NeiChecker(rowRun(0, 3, 4)));
    EXPECT_TRUE(Editor::NeiChecker(rowRun(3, 6, 4)));
    // The same run gives (1, 4) in the table above, so the crossing alone turns the answer into
    // (-1, -1).
    EXPECT_EQ(Editor::powerUp1(rowRun(0, 3, 4), {}), Vec2(-1, -1));
    EXPECT_EQ(Editor::PowerUpType(rowRun(0, 4, 4), {}), Vec2(-1, -1));
}

TEST(Editor, StrikesTakeLockAndIceFirstThenLayeredCells) {
    PlayDriver d(2);
    startSettled(d, "t6_board");
    for (int i = 0; i < 20; ++i) EXPECT_EQ(Editor::RandomPoint().y, 8) << i;
    // Once the ice is gone every layered cell with a still jewel is a target.
    for (int x = 0; x < kBoardCols; ++x) cellAt(x, 8)->RemoveCellEffect();
    std::set<int> rows;
    for (int i = 0; i < 200; ++i) {
        const Vec2 p = Editor::RandomPoint();
        // Stops at once on a missing target, so that -1 is not counted as a row below.
        ASSERT_NE(p, Vec2(-1, -1));
        rows.insert(static_cast<int>(p.y));
    }
    // The targets are random, so the test asks only for a spread: at least six different rows in
    // 200 draws.
    EXPECT_GT(rows.size(), 5u);
    // Cleared cells are no target: with every layer gone nothing is struck.
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) cellAt(x, y)->Type = 0;
    EXPECT_EQ(Editor::RandomPoint(), Vec2(-1, -1));
    // The counter is shared and keeps running, so the tests compare it with its value just before
    // the strike.
    const int hits = Editor::strikeHits;
    Editor::LightingRandomPoint();
    EXPECT_EQ(Editor::strikeHits, hits);
}

TEST(Editor, StrikeOnIceBreaksItAndShowsTheStrike) {
    PlayDriver d(2);
    startSettled(d, "t6_board");
    // Taken before the strike, to show afterwards that the broken cell still holds the same jewel
    // object.
    BoardGrid<ObjRef> before = snapshot();
    d.takeSounds();
    Editor::LightingRandomPoint();
    int broken = 0;
    for (int x = 0; x < kBoardCols; ++x) {
        // Code 9 in row 8 marks the cell whose ice the strike has broken; the strike is spent on
        // the ice and the jewel in it survives.
        if (CellScript::map(x, 8) != 9) continue;
        ++broken;
        EXPECT_EQ(JewelSpawn::JewelList(x, 8), before(x, 8));
        EXPECT_FALSE(jewelOf(before(x, 8))->isDestroy);
    }
    EXPECT_EQ(broken, 1);
    EXPECT_EQ(countNamed("LightningStrike(Clone)"), 1);
    const auto sounds = d.takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "bliz"), 1);
}

// Classic mode strikes random jewels whatever the count of cells that a level play left behind.
class ClassicStrike : public ::testing::TestWithParam<int> {};

TEST_P(ClassicStrike, HitsAJewel) {
    PlayDriver d(6);
    d.startClassic(boardText());
    d.seconds(kSettled);
    // Set after the board has settled, right before the strike, so that the strike meets exactly
    // this count.
    MapLoader::CellNotEmpty = GetParam();
    // The references are kept from before the strike, so a struck jewel can still be asked for
    // isDestroy once it has left the grid.
    BoardGrid<ObjRef> before = snapshot();
    const int hits = Editor::strikeHits;
    Editor::LightingRandomPoint();
    EXPECT_EQ(Editor::strikeHits, hits + 1);
    int gone = 0;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) gone += jewelOf(before(x, y))->isDestroy ? 1 : 0;
    EXPECT_EQ(gone, 1);
    EXPECT_EQ(countNamed("LightningStrike(Clone)"), 1);
}

INSTANTIATE_TEST_SUITE_P(LeftOverCellCount, ClassicStrike, ::testing::Values(0, 5));

}  // namespace
