// The move finder: its patterns in their order of preference, the colour-bomb rules, cells that
// keep their jewel out of moves, and boards without a move.
#include <gtest/gtest.h>

#include <random>

#include "board/BoardCodes.h"
#include "board/JewelTestBoard.h"
#include "input/Supporter.h"

using engine::Vec2;
using Pair = Supporter::Pair;

namespace {

Pair move(int tx, int ty, int sx, int sy) {
    return {Vec2(static_cast<float>(tx), static_cast<float>(ty)), Vec2(static_cast<float>(sx), static_cast<float>(sy))};
}
const Pair kNone = Supporter::noMove();

std::string show(const Pair& p) {
    auto v = [](Vec2 a) { return "(" + std::to_string(int(a.x)) + "," + std::to_string(int(a.y)) + ")"; };
    return v(p[0]) + v(p[1]);
}

// The snapshot written straight from a board text: '.' -1, digits, 'S' 99, 'X' 9.
void setSnapshot(Supporter& sp, const Rows& rows) {
    sp.virtualjewel.fill(-1);
    for (int r = 0; r < 9; ++r)
        for (int x = 0; x < 7 && rows[r][x]; ++x) {
            const char c = rows[r][x];
            int v = -1;
            if (c >= '0' && c <= '8') v = c - '0';
            if (c == 'S') v = 99;
            if (c == 'X') v = 9;
            sp.virtualjewel(x, 8 - r) = v;
        }
}

struct PatternCase {
    const char* name;
    Rows board;  // the jewel asked about is always at (3, 4)
    Pair expected;
};

// Rows are top first: index 3 is row 5, index 4 is row 4, index 5 is row 3.
const std::vector<PatternCase> kPatterns = {
    // Row patterns of a partner on the right: sources below, above and beyond the target.
    {"row right, source below", {".......", ".......", ".......", ".......", "...001.", ".....0.", ".......", ".......", "......."}, move(5, 4, 5, 3)},
    {"row right, source above", {".......", ".......", ".......", ".....0.", "...001.", ".......", ".......", ".......", "......."}, move(5, 4, 5, 5)},
    {"row right, source beyond", {".......", ".......", ".......", ".......", "...0010", ".......", ".......", ".......", "......."}, move(5, 4, 6, 4)},
    {"row right, below before above before beyond", {".......", ".......", ".......", ".....0.", "...0010", ".....0.", ".......", ".......", "......."}, move(5, 4, 5, 3)},
    {"row right, the target must hold a jewel", {".......", ".......", ".......", ".......", "...00..", ".....0.", ".......", ".......", "......."}, kNone},
    {"row left, source below", {".......", ".......", ".......", ".......", ".100...", ".0.....", ".......", ".......", "......."}, move(1, 4, 1, 3)},
    {"row left, above before beyond", {".......", ".......", ".......", ".0.....", "0100...", ".......", ".......", ".......", "......."}, move(1, 4, 1, 5)},
    // Partners in the order left, right, below, above.
    {"left partner before below partner", {".......", ".......", ".......", ".......", "0100...", "...0...", "..01...", ".......", "......."}, move(1, 4, 0, 4)},
    {"a partner below gives column patterns", {".......", ".......", ".......", ".......", "...0...", "...0...", "..01...", ".......", "......."}, move(3, 2, 2, 2)},
    {"right partner before below partner", {".......", ".......", ".......", ".......", "...0010", "...0...", "..01...", ".......", "......."}, move(5, 4, 6, 4)},
    {"below partner before above partner", {".......", ".......", "..01...", "...0...", "...0...", "...0...", "..01...", ".......", "......."}, move(3, 2, 2, 2)},
    // Column patterns: sources left, right and beyond the target.
    {"column up, left before right before beyond", {".......", "...0...", "..010..", "...0...", "...0...", ".......", ".......", ".......", "......."}, move(3, 6, 2, 6)},
    {"column up, right before beyond", {".......", "...0...", "...10..", "...0...", "...0...", ".......", ".......", ".......", "......."}, move(3, 6, 4, 6)},
    {"column up, beyond", {".......", "...0...", "...1...", "...0...", "...0...", ".......", ".......", ".......", "......."}, move(3, 6, 3, 7)},
    {"column down, right", {".......", ".......", ".......", ".......", "...0...", "...0...", "...10..", ".......", "......."}, move(3, 2, 4, 2)},
    {"column down, beyond", {".......", ".......", ".......", ".......", "...0...", "...0...", "...1...", "...0...", "......."}, move(3, 2, 3, 1)},
    // Jump patterns: two diagonal partners and the cell between them.
    {"jump below", {".......", ".......", ".......", ".......", "...0...", "..010..", ".......", ".......", "......."}, move(3, 4, 3, 3)},
    {"jump, all four corners: below first", {".......", ".......", ".......", "..010..", "..101..", "..010..", ".......", ".......", "......."}, move(3, 4, 3, 3)},
    {"jump above", {".......", ".......", ".......", "..010..", "...0...", ".......", ".......", ".......", "......."}, move(3, 4, 3, 5)},
    {"jump left", {".......", ".......", ".......", "..0....", "..10...", "..0....", ".......", ".......", "......."}, move(3, 4, 2, 4)},
    {"jump right", {".......", ".......", ".......", "....0..", "...01..", "....0..", ".......", ".......", "......."}, move(3, 4, 4, 4)},
    {"jump, opposite corners make no move", {".......", ".......", ".......", "....0..", "..101..", "..0....", ".......", ".......", "......."}, kNone},
    {"jump, the cell between must hold a jewel", {".......", ".......", ".......", ".......", "...0...", "..0.0..", ".......", ".......", "......."}, kNone},
    {"jumps come after every partner", {".......", ".......", ".......", "..0....", "..1001.", "..0..0.", ".......", ".......", "......."}, move(5, 4, 5, 3)},
    {"a complete run is no move by itself", {".......", ".......", ".......", ".......", "..000..", ".......", ".......", ".......", "......."}, kNone},
    // A colour bomb goes with any neighbour: right, then left, then above, then below.
    {"bomb: right first", {".......", ".......", ".......", "...2...", "..3X2..", "...3...", ".......", ".......", "......."}, move(3, 4, 4, 4)},
    {"bomb: left", {".......", ".......", ".......", "...2...", "..3X...", "...3...", ".......", ".......", "......."}, move(3, 4, 2, 4)},
    {"bomb: above before below", {".......", ".......", ".......", "...2...", "...X...", "...3...", ".......", ".......", "......."}, move(3, 4, 3, 5)},
    {"bomb: below", {".......", ".......", ".......", ".......", "...X...", "...3...", ".......", ".......", "......."}, move(3, 4, 3, 3)},
    // The swap refuses a colour bomb with the star jewel: that pair is never a move.
    {"bomb beside the star: another neighbour", {".......", ".......", ".......", ".......", "..3XS..", ".......", ".......", ".......", "......."}, move(3, 4, 2, 4)},
    {"bomb whose one neighbour is the star", {".......", ".......", ".......", ".......", "...XS..", ".......", ".......", ".......", "......."}, kNone},
    {"bomb: no swap of a second bomb onto the star", {".......", ".......", ".......", ".......", "...X.SX", ".......", ".......", ".......", "......."}, kNone},
    {"bomb without neighbours", {".......", ".......", ".......", ".......", "...X...", ".......", ".......", ".......", "......."}, kNone},
    {"bomb: an empty neighbour is a partner too", {".......", ".......", ".......", ".......", "...X.1.", ".....X.", ".......", ".......", "......."}, move(5, 4, 5, 3)},
    // The star jewel has no partners, but holds a jewel as a target.
    {"the star jewel has no partners", {".......", ".......", ".......", ".......", "..0S0..", ".......", ".......", ".......", "......."}, kNone},
    {"the star jewel as a target", {".......", ".......", ".......", ".......", "...00S.", ".....0.", ".......", ".......", "......."}, move(5, 4, 5, 3)},
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << c.name; }

class SupporterPatternTest : public ::testing::TestWithParam<PatternCase> {};

}  // namespace

TEST_P(SupporterPatternTest, MovesOfTheJewelAtThreeFour) {
    const PatternCase& c = GetParam();
    Supporter sp;
    setSnapshot(sp, c.board);
    const Pair got = sp.positionChecker(3, 4);
    EXPECT_EQ(got, c.expected) << c.name << ": got " << show(got) << ", expected " << show(c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SupporterPatternTest, ::testing::ValuesIn(kPatterns),
                         [](const ::testing::TestParamInfo<PatternCase>& info) {
                             return "case" + std::to_string(info.index);
                         });

TEST(SupporterSearch, SnapshotTakesTypesAndLeavesOutEmptyAndCoveredCells) {
    JewelTestBoard b;
    b.load({".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", "0123S.X"});
    CellScript::map(1, 0) = 14;
    CellScript::map(2, 0) = 10;
    CellScript::map(3, 0) = 9;
    Supporter sp;
    sp.SetVirtualJewel();
    const int expected[7] = {0, -1, -1, 3, 99, -1, 9};
    for (int x = 0; x < 7; ++x) EXPECT_EQ(sp.virtualjewel(x, 0), expected[x]) << "x = " << x;
    EXPECT_EQ(sp.virtualjewel(0, 1), -1);
}

TEST(SupporterSearch, FirstPositionColumnByColumnFromTheBottomWins) {
    JewelTestBoard b;
    // A move in column 0 near the top and one along the bottom row from column 1.
    b.load({"0......", "0......", "1......", "0......", ".......", ".......", ".......", ".......", ".2232.."});
    Supporter sp;
    auto found = sp.MoveSupportPiece();
    EXPECT_EQ(sp.Result, move(0, 6, 0, 5)) << show(sp.Result);
    EXPECT_EQ(found[0], JewelSpawn::JewelList(0, 6));
    EXPECT_EQ(found[1], JewelSpawn::JewelList(0, 5));
    ASSERT_TRUE(found[0]);
    ASSERT_TRUE(found[1]);
}

TEST(SupporterSearch, ReturnsTheJewelsOfTheMove) {
    JewelTestBoard b;
    b.load({".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", "0010..."});
    Supporter sp;
    auto found = sp.MoveSupportPiece();
    EXPECT_EQ(sp.Result, move(2, 0, 3, 0)) << show(sp.Result);
    EXPECT_EQ(found[0].get(), b.at(2, 0)->gameObject());
    EXPECT_EQ(found[1].get(), b.at(3, 0)->gameObject());
}

// Codes of 10 and more keep a jewel out of every move: not a target, source, partner or midpoint.
TEST(SupporterSearch, CoveredCellsTakeNoPartInMoves) {
    struct Case {
        const char* name;
        Rows board;
        int x, y, code;
        bool moveWithoutCode;
    };
    const Rows bottomRow = {".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", "0010..."};
    const Rows jump = {".......", ".......", ".......", ".......", "...0...", "..010..", ".......", ".......", "......."};
    const Rows bomb = {".......", ".......", ".......", ".......", "...X2..", ".......", ".......", ".......", "......."};
    const Case cases[] = {
        {"source locked", bottomRow, 3, 0, 14, true},
        {"target iced", bottomRow, 2, 0, 25, true},
        {"partner iced", bottomRow, 1, 0, 15, true},
        {"code 10", bottomRow, 3, 0, 10, true},
        {"midpoint locked", jump, 3, 3, 24, true},
        {"the bomb's only neighbour locked", bomb, 4, 4, 14, true},
        {"the bomb itself locked", bomb, 3, 4, 34, true},
    };
    for (const Case& c : cases) {
        for (bool covered : {false, true}) {
            JewelTestBoard b;
            b.load(c.board);
            if (covered) CellScript::map(c.x, c.y) = c.code;
            Supporter sp;
            auto found = sp.MoveSupportPiece();
            const bool expectMove = covered ? false : c.moveWithoutCode;
            EXPECT_EQ(static_cast<bool>(found[0]), expectMove) << c.name << (covered ? " (covered)" : " (plain)");
        }
    }
}

TEST(SupporterSearch, BoardsWithoutMovesReturnTwoEmptyEntries) {
    {
        JewelTestBoard b;  // no jewel at all
        Supporter sp;
        auto found = sp.MoveSupportPiece();
        EXPECT_FALSE(found[0]);
        EXPECT_FALSE(found[1]);
        EXPECT_EQ(sp.Result, kNone);
    }
    {
        JewelTestBoard b;  // a full board of three kinds on which no swap makes a run
        b.load({"1201201", "2012012", "0120120", "1201201", "2012012", "0120120", "1201201", "2012012", "0120120"});
        Supporter sp;
        auto found = sp.MoveSupportPiece();
        EXPECT_FALSE(found[0]);
        EXPECT_FALSE(found[1]);
        EXPECT_EQ(sp.Result, kNone);
        // One jewel changed makes a move.
        b.at(0, 0)->type = 2;
        EXPECT_TRUE(sp.MoveSupportPiece()[0]);
    }
}

namespace {

// Straight from the game's rule: a swap of two neighbouring jewels is a move when one of them is a
// colour bomb and the other is not the star, or when it leaves three equal jewels in a line through
// one of the two cells.
bool runThrough(const BoardGrid<int>& v, int x, int y) {
    const int t = v(x, y);
    if (t < 0) return false;
    auto same = [&](int i, int j) { return BoardGrid<int>::inside(i, j) && v(i, j) == t; };
    int h = 1, w = 1;
    for (int i = x - 1; same(i, y); --i) ++h;
    for (int i = x + 1; same(i, y); ++i) ++h;
    for (int j = y - 1; same(x, j); --j) ++w;
    for (int j = y + 1; same(x, j); ++j) ++w;
    return h >= 3 || w >= 3;
}

bool swapMakesMove(BoardGrid<int> v, int ax, int ay, int bx, int by) {
    if (v(ax, ay) < 0 || v(bx, by) < 0) return false;
    // A colour bomb sweeps with any jewel but the star.
    if ((v(ax, ay) == 9 && v(bx, by) != 99) || (v(bx, by) == 9 && v(ax, ay) != 99)) return true;
    if (v(ax, ay) == v(bx, by)) return false;  // swapping equal jewels changes nothing
    std::swap(v(ax, ay), v(bx, by));
    return runThrough(v, ax, ay) || runThrough(v, bx, by);
}

bool anyMove(const BoardGrid<int>& v) {
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) {
            if (x + 1 < 7 && swapMakesMove(v, x, y, x + 1, y)) return true;
            if (y + 1 < 9 && swapMakesMove(v, x, y, x, y + 1)) return true;
        }
    return false;
}

}  // namespace

// On many random boards at rest (no run already there; holes, covered cells, colour bombs and
// star jewels) the finder reports a move exactly when one exists, and the move it reports is real.
TEST(SupporterSearch, AgreesWithEverySwapTriedOnRandomBoards) {
    std::mt19937 rng(5);
    int withMove = 0, without = 0;
    for (int round = 0; round < 400; ++round) {
        JewelTestBoard b;
        const int kinds = 3 + round % 4;
        const int holes = 10 + (round % 9) * 10;  // per cent
        BoardGrid<int> types;
        types.fill(-1);
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 9; ++y) {
                if (static_cast<int>(rng() % 100) < holes) continue;
                const int extra = static_cast<int>(rng() % 100);
                const int cover = static_cast<int>(rng() % 100);
                for (int tries = 0; tries < 50; ++tries) {
                    int type = static_cast<int>(rng() % kinds);
                    if (extra == 0) type = kColourBomb;
                    if (extra == 1 && tries == 0) type = kStarJewel;
                    types(x, y) = type;
                    const bool rowRun = x >= 2 && types(x - 1, y) == type && types(x - 2, y) == type;
                    const bool columnRun = y >= 2 && types(x, y - 1) == type && types(x, y - 2) == type;
                    if (!rowRun && !columnRun) break;
                    types(x, y) = -1;
                }
                if (types(x, y) < 0) continue;
                b.put(x, y, types(x, y));
                if (cover < 8) CellScript::map(x, y) = cover % 2 ? 14 : 25;
            }
        Supporter sp;
        auto found = sp.MoveSupportPiece();
        const bool expected = anyMove(sp.virtualjewel);
        ASSERT_EQ(static_cast<bool>(found[0]), expected) << "round " << round;
        if (expected) {
            ++withMove;
            const Pair r = sp.Result;
            const int dx = std::abs(int(r[0].x) - int(r[1].x)), dy = std::abs(int(r[0].y) - int(r[1].y));
            EXPECT_EQ(dx + dy, 1) << "round " << round << ": " << show(r);
            EXPECT_TRUE(swapMakesMove(sp.virtualjewel, int(r[0].x), int(r[0].y), int(r[1].x), int(r[1].y)))
                << "round " << round << ": " << show(r);
        } else {
            ++without;
        }
    }
    // Both outcomes must have been seen for the comparison to mean anything.
    EXPECT_GT(withMove, 20);
    EXPECT_GT(without, 20);
}
