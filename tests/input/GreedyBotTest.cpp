// The stronger bot (--autoplay=greedy): which swap it chooses, that it only plays legal swaps
// with a player's cooldown, and that its runs follow from the seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "input/GreedyBot.h"
#include "input/TouchTestBoard.h"

namespace fs = std::filesystem;
using namespace t7;

namespace {

// The swap start position (its one move is (2,0) with (3,0), a run of three at the bottom) with
// a second and third move added higher up.
struct ChoiceCase {
    const char* name;
    const char* level;
    std::map<std::pair<int, int>, int> over;
    std::pair<int, int> a, b;  // the swap the bot must choose
};

const ChoiceCase kChoices[] = {
    // (3,6) with (3,7) makes 1 1 1 1 in row 6, a bomb; (3,6) with (4,6) only 1 1 1.
    {"a run of four over runs of three", "t7_plain", {{{1, 6}, 1}, {{2, 6}, 1}, {{4, 6}, 1}, {{3, 7}, 1}}, {3, 6}, {3, 7}},
    // (3,4) with (3,5) makes 1 1 1 in row 4 beside the ice at (4,4), which breaks.
    {"a run that breaks ice", "t15_ice", {{{1, 4}, 1}, {{2, 4}, 1}, {{3, 5}, 1}}, {3, 4}, {3, 5}},
};

TEST(GreedyBot, ChoosesTheSwapThatDoesMost) {
    for (const auto& c : kChoices) {
        resetPlayStatics();
        PlayDriver d(5);
        d.startLevel(c.level, 1, swapBoard(c.over));
        d.seconds(5.5f);  // filled at 3.3 s, landed and still by now
        auto pick = GreedyBot().choose(*touch());
        ASSERT_TRUE(pick[0] && pick[1]) << c.name;
        const Jewel* ja = pick[0]->GetComponent<Jewel>();
        const Jewel* jb = pick[1]->GetComponent<Jewel>();
        std::set<std::pair<int, int>> got = {{int(ja->PosMap.x), int(ja->PosMap.y)}, {int(jb->PosMap.x), int(jb->PosMap.y)}};
        EXPECT_EQ(got, (std::set<std::pair<int, int>>{c.a, c.b})) << c.name;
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
