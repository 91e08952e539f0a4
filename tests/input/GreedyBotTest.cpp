// The stronger bot (--autoplay=greedy): which swap it chooses, that it only plays legal swaps
// with a player's cooldown, and that its runs follow from the seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "board/BoardCodes.h"
#include "input/GreedyBot.h"
#include "input/TouchTestBoard.h"

namespace fs = std::filesystem;
using namespace t7;

namespace {

using Pos = std::pair<int, int>;

// Each board holds the right swap and a wrong one that looks as good, or better by another
// measure; the wrong one sits lower on the board, where the bot's tie-break would take it.
struct ChoiceCase {
    const char* name;
    const char* level;
    std::string board;
    Pos a, b;                   // the swap the bot must choose
    std::optional<Pos> star{};  // this jewel becomes the star jewel once the board is still
};

// Three full rows under holes (a row is longer than a column there), or three full columns beside
// holes: row lightning in the upper run, column lightning in the lower one, or the other way round.
const std::string kWideRows =
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    ". . . . . . .\n"
    "0r 0 1 0 2 4 5\n"
    "5 2 3 4 5 3 1\n"
    "4 5 2 3 1c 1 3\n";
const std::string kTallColumns =
    "1 0 4 . . . .\n"
    "0 5 2 . . . .\n"
    "0c 3 3 . . . .\n"
    "5 4 5 . . . .\n"
    "2 3 3 . . . .\n"
    "5 2 4 . . . .\n"
    "3 1 2 . . . .\n"
    "3 2 1 . . . .\n"
    "2 4 1r . . . .\n";

// The rows on the swap start position (its one move is (2,0) with (3,0), a run of three at the
// bottom) add a move higher up.
const ChoiceCase kChoices[] = {
    // (3,6) with (3,7) makes 1 1 1 1 in row 6, a bomb; (3,6) with (4,6) only 1 1 1.
    {"a run of four over runs of three", "t7_plain", swapBoard({{{1, 6}, 1}, {{2, 6}, 1}, {{4, 6}, 1}, {{3, 7}, 1}}),
     {3, 6}, {3, 7}},
    // (3,4) with (3,5) makes 1 1 1 in row 4 beside the ice at (4,4), which breaks.
    {"a run that breaks ice", "t15_ice", swapBoard({{{1, 4}, 1}, {{2, 4}, 1}, {{3, 5}, 1}}), {3, 4}, {3, 5}},
    // Row lightning at (0,2) clears its whole row of seven; column lightning at (4,0) only three.
    {"row lightning where the rows are long", "t27_wide_rows", kWideRows, {2, 2}, {3, 2}},
    // Column lightning at (0,6) clears its column of nine; row lightning at (2,0) a row of three.
    {"column lightning where the columns are long", "t27_tall_columns", kTallColumns, {0, 8}, {1, 8}},
    // (5,3) with (5,4) makes 1 1 1 in row 3 under the star, which comes down a row.
    {"a run under the star over a plain run", "t7_plain", swapBoard({{{4, 3}, 1}, {{6, 3}, 1}, {{5, 4}, 1}}), {5, 3},
     {5, 4}, Pos{5, 6}},
    // The star swapped down with (5,5), whose 1 makes 1 1 1 in row 6.
    {"the star swapped down over a plain run", "t7_plain", swapBoard({{{5, 5}, 1}, {{4, 6}, 1}, {{6, 6}, 1}}), {5, 5},
     {5, 6}, Pos{5, 6}},
};

TEST(GreedyBot, ChoosesTheSwapThatDoesMost) {
    for (const auto& c : kChoices) {
        resetPlayStatics();
        PlayDriver d(5);
        d.startLevel(c.level, 1, c.board);
        d.seconds(5.5f);  // filled at 3.3 s, landed and still by now
        if (c.star) {
            Jewel* star = jewelAt(c.star->first, c.star->second);
            ASSERT_NE(star, nullptr) << c.name;
            star->type = kStarJewel;
            star->PowerUp = kStarJewel;
            MapLoader::starwin = ObjRef(star->gameObject());
        }
        auto pick = GreedyBot().choose(*touch());
        ASSERT_TRUE(pick[0] && pick[1]) << c.name;
        const Jewel* ja = pick[0]->GetComponent<Jewel>();
        const Jewel* jb = pick[1]->GetComponent<Jewel>();
        std::set<Pos> got = {{int(ja->PosMap.x), int(ja->PosMap.y)}, {int(jb->PosMap.x), int(jb->PosMap.y)}};
        EXPECT_EQ(got, (std::set<Pos>{c.a, c.b})) << c.name;
    }
}

nlohmann::json greedyRun(const fs::path& dir, int seed, const std::string& name) {
    const std::string out = (dir / name).string();
    const std::string cmd = std::string(LODESTAR_BINARY) + " --headless --autoplay=greedy --map 230 --frames 4800 --seed " +
                            std::to_string(seed) + " --data-dir " + out + ".data --dump-state " + out + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

// A level with locks and ice, 80 s of play: every swap the bot attempts stands (it never tries a
// swap a player would see refused), joins neighbours, and waits out a player's cooldown; the same
// seed plays the same game, another seed another.
TEST(GreedyBot, PlaysOnlyLegalSwapsAndIsReproducibleFromTheSeed) {
    const fs::path dir = fs::temp_directory_path() / ("lodestar-greedy-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto a = greedyRun(dir, 21, "a.json");
    auto b = greedyRun(dir, 21, "b.json");
    auto c = greedyRun(dir, 22, "c.json");
    fs::remove_all(dir);

    const auto& swaps = a["swaps"];
    ASSERT_GE(swaps.size(), 10u);
    double last = -1;
    for (const auto& s : swaps) {
        std::istringstream in(s.get<std::string>());
        double time = 0;
        int x1, y1, x2, y2;
        char comma;
        std::string outcome;
        in >> time >> x1 >> comma >> y1 >> x2 >> comma >> y2 >> outcome;
        EXPECT_NE(outcome, "refused") << s;
        EXPECT_EQ(std::abs(x1 - x2) + std::abs(y1 - y2), 1) << s;
        EXPECT_GE(time - last, 0.2) << s;
        last = time;
    }
    EXPECT_EQ(a["statics"], b["statics"]);
    EXPECT_EQ(a["swaps"], b["swaps"]);
    EXPECT_NE(a["swaps"], c["swaps"]);
}

}  // namespace
