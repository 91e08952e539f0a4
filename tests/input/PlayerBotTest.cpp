// The player-speed bot (--autoplay=player): it waits a player's reaction time after the board comes
// to rest and not for the hint, plays only swaps that stand with a player's cooldown, and its runs
// follow from the seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "input/PlayerBot.h"
#include "input/TouchTestBoard.h"

namespace fs = std::filesystem;
using namespace t7;

namespace {

std::size_t swapCount() { return engine::DumpLog::lists()["swaps"].size(); }

// The swap start position has one move; over several seeds the first swap comes between 0.8 and
// 2 seconds after the board has come to rest, before any hint has been looked for.
TEST(PlayerBot, MovesAReactionTimeAfterTheBoardRestsWithoutTheHint) {
    for (std::uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        resetPlayStatics();
        PlayDriver d(seed);
        d.startLevel("t7_plain", 1, swapBoard());
        Touch::autoplayEnabled = Touch::autoplayPlayer = true;
        int restFrame = -1, swapFrame = -1;
        for (int f = 0; f < 900 && swapFrame < 0; ++f) {
            d.frames(1);
            if (swapCount() > 0) swapFrame = f;
            else if (PlayerBot::boardAtRest(*touch()) && restFrame < 0) restFrame = f;
        }
        ASSERT_GE(restFrame, 0) << seed;
        ASSERT_GE(swapFrame, 0) << seed;
        const float waited = static_cast<float>(swapFrame - restFrame) * PlayDriver::kStep;
        EXPECT_GE(waited, PlayerBot::kReactionMin) << seed;
        EXPECT_LE(waited, PlayerBot::kReactionMax + 2 * PlayDriver::kStep) << seed;
        EXPECT_NE(engine::DumpLog::lists()["swaps"][0].find(" 2,0 3,0 swap"), std::string::npos) << seed;
        Touch::autoplayPlayer = false;
    }
}

nlohmann::json playerRun(const fs::path& dir, int seed, const std::string& name) {
    const std::string out = (dir / name).string();
    const std::string cmd = std::string(LODESTAR_BINARY) + " --headless --autoplay=player --map 230 --frames 4800 --seed " +
                            std::to_string(seed) + " --data-dir " + out + ".data --dump-state " + out + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(out);
    std::stringstream ss;
    ss << in.rdbuf();
    return nlohmann::json::parse(ss.str());
}

// 80 s of a level with locks and ice: every swap stands, joins neighbours and waits out the
// cooldown and a reaction time; the same seed plays the same game, another seed another.
TEST(PlayerBot, PlaysOnlyLegalSwapsAndIsReproducibleFromTheSeed) {
    const fs::path dir = fs::temp_directory_path() / ("lodestar-player-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto a = playerRun(dir, 21, "a.json");
    auto b = playerRun(dir, 21, "b.json");
    auto c = playerRun(dir, 22, "c.json");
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
        EXPECT_GE(time - last, PlayerBot::kReactionMin) << s;
        last = time;
    }
    EXPECT_TRUE(a["statics"]["Touch.autoplayPlayer"].get<bool>());
    EXPECT_EQ(a["statics"], b["statics"]);
    EXPECT_EQ(a["swaps"], b["swaps"]);
    EXPECT_NE(a["swaps"], c["swaps"]);
}

}  // namespace
