// Run scans through one board position: neighbour rules, stop rules and the order of the lists.
#include <gtest/gtest.h>

#include <vector>

#include "JewelTestBoard.h"
#include "board/JewelController.h"

using engine::Vec2;
using List = std::vector<Vec2>;

namespace {

// Vector equality compares order as well as contents, so `xs` has to be listed in the order the
// scan returns, which is ascending. Small whole numbers convert to float exactly, so nothing is
// lost on the way.
List row(int y, std::initializer_list<int> xs) {
    List out;
    for (int x : xs) out.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return out;
}
List column(int x, std::initializer_list<int> ys) {
    List out;
    for (int y : ys) out.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return out;
}

struct CellCode {
    int x, y, code;
};

// The expected lists include the asked position itself and stay empty when fewer than three
// positions line up.
struct ScanCase {
    const char* name;
    // Written from the top down: the string at index i is board row y = 8 - i, so the last string
    // is y = 0.
    Rows board;
    // Laid over the loaded board. Among the codes used here, 14, 15, 25 and 35 block a run while 9
    // lets it through.
    std::vector<CellCode> codes;
    // The type is what the scan looks for, not what lies at (x, y); the position may hold another
    // type or no jewel.
    int type, x, y;
    List rowRun, columnRun;
};

// Has to be defined before the case table, because `rowAt4` copies it while that table is being
// initialised.
const Rows kEmpty = {".......", ".......", ".......", ".......", ".......", ".......", ".......", ".......", "......."};

// Index 4 is the middle of nine strings, so it is y = 4 counted from either end.
Rows rowAt4(const char* line) {
    Rows r = kEmpty;
    r[4] = line;
    return r;
}

// In the board strings a digit is a jewel's type, a dot is no jewel, a small letter a falling
// jewel and a capital one being destroyed. In "0010000" asked at x = 1, the left side gives x = 0
// and the right side stops at x = 2. That makes two with the asked position, so the list is empty
// although four more zeros follow.
const std::vector<ScanCase> kCases = {
    {"three at the left end, asked at the right one", rowAt4("000...."), {}, 0, 2, 4, row(4, {0, 1, 2}), {}},
    {"asked in the middle", rowAt4("000...."), {}, 0, 1, 4, row(4, {0, 1, 2}), {}},
    {"the asked jewel itself is of another type", rowAt4("010...."), {}, 0, 1, 4, row(4, {0, 1, 2}), {}},
    {"no jewel at the asked position", rowAt4("0.0...."), {}, 0, 1, 4, row(4, {0, 1, 2}), {}},
    {"asking with the type a swapped-in jewel would bring", rowAt4("1.11..."), {}, 1, 1, 4, row(4, {0, 1, 2, 3}), {}},
    {"asking with a type that has no neighbours", rowAt4("000...."), {}, 2, 1, 4, {}, {}},
    {"only one equal neighbour", rowAt4("00....."), {}, 0, 1, 4, {}, {}},
    {"seven in a row asked in the middle", rowAt4("0000000"), {}, 0, 3, 4, row(4, {0, 1, 2, 3, 4, 5, 6}), {}},
    {"four asked at the third", rowAt4("0000..."), {}, 0, 2, 4, row(4, {0, 1, 2, 3}), {}},
    {"a run at the right edge", rowAt4("....000"), {}, 0, 6, 4, row(4, {4, 5, 6}), {}},
    {"a falling neighbour ends the scan", rowAt4("00a0..."), {}, 0, 3, 4, {}, {}},
    {"a neighbour being destroyed ends the scan", rowAt4("00A0..."), {}, 0, 3, 4, {}, {}},
    {"a locked neighbour ends the scan", rowAt4("0000..."), {{2, 4, 14}}, 0, 3, 4, {}, {}},
    {"an iced neighbour ends the scan", rowAt4("0000..."), {{2, 4, 35}}, 0, 3, 4, {}, {}},
    {"a plain cell of nine layers still counts", rowAt4("000...."), {{1, 4, 9}}, 0, 2, 4, row(4, {0, 1, 2}), {}},
    {"nothing runs through a locked asked position", rowAt4("000...."), {{1, 4, 14}}, 0, 1, 4, {}, {}},
    {"nothing runs through an iced asked position",
     {".......", ".......", ".......", ".......", "...4...", "...4...", "..444..", ".......", "......."},
     {{3, 2, 25}}, 4, 3, 2, {}, {}},
    {"the asked jewel may be moving", rowAt4("0a0...."), {}, 0, 1, 4, row(4, {0, 1, 2}), {}},
    {"a scan stops at the first other type", rowAt4("0010000"), {}, 0, 1, 4, {}, {}},
    {"column of three at the bottom, asked at the top one",
     {".......", ".......", ".......", ".......", ".......", ".......", "...2...", "...2...", "...2..."},
     {}, 2, 3, 2, {}, column(3, {0, 1, 2})},
    {"column of nine asked in the middle",
     {"...3...", "...3...", "...3...", "...3...", "...3...", "...3...", "...3...", "...3...", "...3..."},
     {}, 3, 3, 4, {}, column(3, {0, 1, 2, 3, 4, 5, 6, 7, 8})},
    {"column of four asked at the top",
     {".......", ".......", ".......", ".......", "...4...", "...4...", "...4...", "...4...", "......."},
     {}, 4, 3, 4, {}, column(3, {1, 2, 3, 4})},
    {"a falling jewel below ends the column scan",
     {".......", ".......", ".......", ".......", "...4...", "...4...", "...e...", "...4...", "...4..."},
     {}, 4, 3, 4, {}, {}},
    {"an iced jewel above ends the column scan",
     {".......", ".......", "...4...", "...4...", "...4...", ".......", ".......", ".......", "......."},
     {{3, 5, 15}}, 4, 3, 4, {}, {}},
    {"a crossing finds both runs",
     {".......", ".......", ".......", "...5...", ".55555.", "...5...", ".......", ".......", "......."},
     {}, 5, 3, 4, row(4, {1, 2, 3, 4, 5}), column(3, {3, 4, 5})},
};

// Has to share a namespace with `ScanCase`, since gtest finds it by argument-dependent lookup.
void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

class MatchScanTest : public ::testing::TestWithParam<ScanCase> {};

}  // namespace

TEST_P(MatchScanTest, RowAndColumnRunLists) {
    const ScanCase& c = GetParam();
    JewelTestBoard b;
    b.load(c.board);
    for (auto& code : c.codes) CellScript::map(code.x, code.y) = code.code;
    // The row scan takes y before x and the column scan x before y. All are ints, so a mixed-up
    // pair would still compile.
    EXPECT_EQ(JewelController::RowChecker(c.type, c.y, c.x), c.rowRun) << c.name;
    EXPECT_EQ(JewelController::ColumnChecker(c.type, c.x, c.y), c.columnRun) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, MatchScanTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScanCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index stands in for the descriptive name.
                             return "case" + std::to_string(info.index);
                         });

// The four one-sided scans return their positions in ascending order whichever way they walk.
TEST(MatchSideScans, CollectInAscendingOrderAndStopAtTheFirstMiss) {
    JewelTestBoard b;
    // Column 3 has gaps at y = 4 and y = 1 and another type at y = 5; these are where the scans
    // below stop.
    b.load({"...1...", "...1...", "...1...", "...2...", "111.111", "...1...", "...1...", ".......", "...1..."});
    // A one-sided scan leaves out the asked position: from x = 3 it meets 2, 1 and 0.
    EXPECT_EQ(JewelController::LeftChecker(1, 4, 3), row(4, {0, 1, 2}));
    EXPECT_EQ(JewelController::RightChecker(1, 4, 3), row(4, {4, 5, 6}));
    // Stops at the empty y = 1, so the matching jewel at y = 0 is not collected.
    EXPECT_EQ(JewelController::DownChecker(1, 3, 4), column(3, {2, 3}));
    EXPECT_EQ(JewelController::UpChecker(1, 3, 4), List{});
    // Starts on the type 2 jewel at y = 5, which does not matter because only the neighbours are
    // compared.
    EXPECT_EQ(JewelController::UpChecker(1, 3, 5), column(3, {6, 7, 8}));
    // Asked at each edge of the board in turn, a scan has no neighbour to look at and returns an
    // empty list.
    EXPECT_EQ(JewelController::LeftChecker(1, 4, 0), List{});
    EXPECT_EQ(JewelController::RightChecker(1, 4, 6), List{});
    EXPECT_EQ(JewelController::DownChecker(1, 3, 0), List{});
    EXPECT_EQ(JewelController::UpChecker(1, 3, 8), List{});
    // The row operations take the row first.
    EXPECT_EQ(JewelController::RowChecker(1, 4, 3).size(), 7u);
    // Down from y = 7 gives 6 and stops at the other type, up gives 8; with y = 7 itself that is
    // just enough for a run.
    EXPECT_EQ(JewelController::ColumnChecker(1, 3, 7), column(3, {6, 7, 8}));
}
