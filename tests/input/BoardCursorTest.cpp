// The board under the keys and a gamepad: the cursor moves from cell to cell over holes, Enter or
// the south button picks and lets go, an arrow swaps the pick with its neighbour under every rule of
// a pointer's swap, and Start pauses.
#include <gtest/gtest.h>

#include <functional>

#include "input/BoardCursor.h"
#include "input/TouchTestBoard.h"

using namespace t7;
using engine::Key;
using engine::PadButton;
using engine::Vec2;

namespace {

enum class Via { Keys, Gamepad };

struct CursorCase {
    const char* name;
    const char* map;
    std::string board;
    // One a frame ("up", "down", "left", "right", "pick"), from (3, 3): the cursor has come up in the
    // middle and gone down one.
    std::vector<const char*> presses;
    Vec2 at;                           // where the cursor ends
    const char* lastSwap;              // the last swap attempt in the dump ("" none)
    bool picked;                       // a jewel is picked at the end
};

void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.name; }

struct BoardCursorCase : ::testing::TestWithParam<std::tuple<CursorCase, Via>> {
    PlayDriver d{7};
    Via via = Via::Keys;

    void SetUp() override { resetPlayStatics(); }
    void start(const char* map, const std::string& board) {
        d.startLevel(map, 1, board);
        settle(d);
        d.takeSounds();
    }
    void press(const std::string& what) {
        auto& in = d.eng->input;
        const bool pad = via == Via::Gamepad;
        if (what == "up") (pad ? in.buttons : in.keys) |= pad ? bitOf(PadButton::Up) : bitOf(Key::Up);
        if (what == "down") (pad ? in.buttons : in.keys) |= pad ? bitOf(PadButton::Down) : bitOf(Key::Down);
        if (what == "left") (pad ? in.buttons : in.keys) |= pad ? bitOf(PadButton::Left) : bitOf(Key::Left);
        if (what == "right") (pad ? in.buttons : in.keys) |= pad ? bitOf(PadButton::Right) : bitOf(Key::Right);
        if (what == "pick") (pad ? in.buttons : in.keys) |= pad ? bitOf(PadButton::South) : bitOf(Key::Enter);
        if (what == "start") in.buttons |= bitOf(PadButton::Start);
        d.frames(1);
    }
    BoardCursor* cursor() { return touch()->gameObject()->GetComponent<BoardCursor>(); }
    bool cursorShown() {
        auto* look = cursor()->Cursor.get();
        return look && look->activeInHierarchy();
    }
    std::string lastSwap() {
        auto& swaps = engine::DumpLog::lists()["swaps"];
        if (swaps.empty()) return "";
        const std::string& s = swaps.back();
        return s.substr(s.rfind(' ') + 1);
    }
};

// Bottom row 0 0 1 0: (2,0) with (3,0) completes a run; elsewhere no swap makes one.
const CursorCase kCases[] = {
    {"the cursor starts in the middle and stops at the board's edge", "t7_plain", swapBoard(),
     {"down", "down", "down", "down", "down", "left", "left", "left", "left"}, {0, 0}, "", false},
    {"it goes over holes to the next cell", "t4_holes", "", {"up", "up", "up", "right", "right"}, {5, 7}, "", false},
    {"a hole at the end of the way keeps it where it is", "t4_holes", "", {"up", "up", "up", "up"}, {3, 7}, "", false},
    {"a press picks the jewel under it", "t7_plain", swapBoard(), {"down", "pick"}, {3, 2}, "", true},
    {"a second press lets it go", "t7_plain", swapBoard(), {"down", "pick", "pick"}, {3, 2}, "", false},
    {"an arrow swaps the pick with that neighbour, and the cursor goes along", "t7_plain", swapBoard(),
     {"down", "down", "down", "down", "left", "pick", "right"}, {3, 0}, "swap", false},
    {"a refused swap nudges and the cursor stays", "t7_plain", swapBoard(), {"down", "down", "pick", "right"},
     {3, 1}, "refused", false},
    {"no pick in the cooldown after a swap attempt", "t7_plain", swapBoard(),
     {"down", "down", "pick", "right", "pick"}, {3, 1}, "refused", false},
    {"the colour bomb sweeps the kind of its neighbour", "t7_plain", swapBoard({{{3, 1}, 9}}),
     {"down", "down", "pick", "right"}, {4, 1}, "sweep", false},
    {"an arrow with no jewel that way keeps the pick", "t4_holes", "", {"up", "up", "up", "pick", "up"}, {3, 7}, "", true},
};

TEST_P(BoardCursorCase, PlaysAsAPointersSwapWould) {
    const auto& [c, way] = GetParam();
    via = way;
    start(c.map, c.board);
    EXPECT_FALSE(cursorShown()) << "the cursor waits for the keys";
    press("up");  // the first press only brings the cursor up
    ASSERT_TRUE(cursorShown());
    EXPECT_EQ(cursor()->At, Vec2(3, 4)) << c.name;
    press("down");
    for (const char* p : c.presses) press(p);
    d.frames(1);
    EXPECT_EQ(cursor()->At, c.at) << c.name;
    EXPECT_EQ(lastSwap(), c.lastSwap) << c.name;
    EXPECT_EQ(static_cast<bool>(touch()->JewelSelected), c.picked) << c.name;
    if (std::string(c.lastSwap) == "refused") EXPECT_TRUE(heard(d.takeSounds(), "unSwap")) << c.name;
}

INSTANTIATE_TEST_SUITE_P(BoardCursor, BoardCursorCase,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Via::Keys, Via::Gamepad)));

struct BoardCursorRules : BoardCursorCase {};

TEST_F(BoardCursorRules, ThePointerRestingOnANeighbourIsNoTargetForAPickByKeyUntilItMoves) {
    start("t7_plain", swapBoard());
    const auto over = *game::boardCellToScreen(3, 0);
    d.eng->input.pointer = over;  // the mouse rests over (3,0)
    d.frames(1);
    for (const char* p : {"down", "down", "down", "down", "down", "left", "pick"}) press(p);
    d.frames(10);
    EXPECT_TRUE(touch()->JewelSelected) << "the key's pick was taken by the pointer's resting place";
    EXPECT_EQ(lastSwap(), "");
    d.eng->input.pointer = {over.x + 2, over.y, 0};  // it moves: the pointer's drag goes on from the pick
    d.frames(2);
    EXPECT_EQ(lastSwap(), "swap");
    EXPECT_FALSE(cursorShown()) << "the pointer moving hides the cursor";
}

TEST_F(BoardCursorRules, StartPausesAndResumesAndTheBoardTakesNoKeysMeanwhile) {
    start("t7_plain", swapBoard());
    via = Via::Gamepad;
    press("start");
    d.frames(12);
    ASSERT_TRUE(Touch::isPause);
    EXPECT_FALSE(cursorShown());
    const Vec2 before = cursor()->At;
    press("left");  // the pause screen's, not the board's
    EXPECT_EQ(cursor()->At, before);
    press("start");
    d.frames(2);
    EXPECT_FALSE(Touch::isPause);
    EXPECT_EQ(engine::Time::timeScale(), 1);
    d.eng->input.buttons |= bitOf(PadButton::East);  // the back key pauses too
    d.frames(2);
    EXPECT_TRUE(Touch::isPause);
}

}  // namespace
