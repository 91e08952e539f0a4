// The demo bot (--autoplay): it plays the hint pair whenever the board takes input, wins an easy
// level, and a run is the same for the same seed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "board/BoardCodes.h"
#include "input/TouchTestBoard.h"

using namespace t7;
namespace fs = std::filesystem;

namespace {

TEST(TouchAutoplay, PlaysTheHintOnlyWhenTheBoardTakesInput) {
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain", 1, swapBoard());
    Touch::autoplayEnabled = true;
    // Paused: the pair is found but not played.
    d.seconds(5.0f);
    d.back();
    d.seconds(0.1f);
    engine::Time::setTimeScale(1);  // the clock and the hint timers run, the pause flag stays
    Menu::isRun = true;
    d.seconds(3.0f);
    Touch* t = touch();
    ASSERT_TRUE(t->SupportObj[0]);
    EXPECT_EQ(jewelAt(2, 0)->type, 1) << "not played while paused";
    // Back in play, the one move of the start position is played at once, as a player's swap:
    // the same cooldown and search delay follow it.
    d.back();
    d.frames(1);
    ASSERT_FALSE(Touch::isPause);
    auto* a = jewelObj(2, 0);
    d.frames(1);
    EXPECT_EQ(jewelObj(3, 0), a);
    EXPECT_FALSE(t->SupportObj[0]) << "the played hint is cleared, so the next search can run";
    EXPECT_TRUE(t->isMove) << "the cooldown of a swap";
    EXPECT_NEAR(Touch::supportTimeRp, 1.5f, 1e-4);
}

TEST(TouchAutoplay, WinsAnEasyLevel) {
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain");
    Touch::autoplayEnabled = true;
    for (int s = 0; s < 120 && !Menu::IsWin && !Menu::IsLose; ++s) d.seconds(1.0f);
    EXPECT_TRUE(Menu::IsWin);
    EXPECT_GT(MapLoader::score, 0);
    EXPECT_NE(d.find("WinUI"), nullptr);
}

// A colour bomb beside the star jewel: the bomb cannot be swapped with the star, so the hint and
// the bot take another of its neighbours instead of trying the refused swap for ever.
TEST(TouchAutoplay, PlaysAColourBombBesideTheStarWithAnotherNeighbour) {
    resetPlayStatics();
    PlayDriver d(3);
    // No move on the board but the bomb's: the bottom row gets the types of the rest.
    d.startLevel("t7_plain", 1, swapBoard({{{0, 0}, 2}, {{1, 0}, 3}, {{2, 0}, 4}, {{3, 0}, 5}, {{0, 4}, 9}}));
    settle(d);
    jewelAt(1, 4)->type = kStarJewel;  // the star, right of the bomb: the first neighbour the finder tries
    engine::Ref<engine::GameObject> bomb(jewelObj(0, 4));
    d.takeSounds();
    Touch::autoplayEnabled = true;
    d.seconds(6.0f);
    EXPECT_FALSE(heard(d.takeSounds(), "unSwap")) << "no refused swap";
    EXPECT_FALSE(bomb) << "the bomb has swept";
}

std::size_t swapsSoFar() {
    auto& lists = engine::DumpLog::lists();
    auto it = lists.find("swaps");
    return it == lists.end() ? 0 : it->second.size();
}

// Taps a jewel until one is selected (the tap may come while a swap of the bot holds input off).
void tapAJewel(PlayDriver& d) {
    for (int tries = 0; tries < 120 && !touch()->JewelSelected; ++tries) {
        d.pressCell(3, 4);
        d.frames(1);
        d.releaseCell(3, 4);
        d.frames(1);
    }
    ASSERT_TRUE(touch()->JewelSelected) << "the tap left a jewel selected";
}

// Neither bot stops for good: not when a tap leaves a jewel selected, nor after the play restarts.
struct BotCase {
    const char* name;
    bool greedy;
    bool restart;  // from the pause screen, before the tap
};

struct BotPlaysOn : ::testing::TestWithParam<BotCase> {};

TEST_P(BotPlaysOn, AfterATapLeavesAJewelSelected) {
    const BotCase& c = GetParam();
    resetPlayStatics();
    PlayDriver d(3);
    d.startLevel("t7_plain");
    Touch::autoplayEnabled = true;
    Touch::autoplayGreedy = c.greedy;
    settle(d);
    if (c.restart) {
        d.back();
        d.frames(2);
        engine::GameObject* restart = findIn(d.find("PauseUI"), "restart");
        ASSERT_TRUE(restart && restart->activeInHierarchy());
        const engine::Vec3 at = pixelOf(restart);
        d.press(at.x, at.y);
        d.frames(1);
        d.release(at.x, at.y);
        d.frames(2);
        ASSERT_FALSE(Touch::isPause) << "a new play";
        const std::size_t before = swapsSoFar();
        d.seconds(10.0f);
        EXPECT_GT(swapsSoFar(), before) << "the bot plays the new play";
    }
    tapAJewel(d);
    const std::size_t before = swapsSoFar();
    d.seconds(12.0f);
    EXPECT_GE(swapsSoFar(), before + 2) << "the bot let go of the selection and played on";
    EXPECT_FALSE(Menu::IsLose);
}

INSTANTIATE_TEST_SUITE_P(Bots, BotPlaysOn,
                         ::testing::Values(BotCase{"Hint", false, false}, BotCase{"Greedy", true, false},
                                           BotCase{"HintAfterARestart", false, true},
                                           BotCase{"GreedyAfterARestart", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two runs of the program with one seed end in the same state; another seed plays differently.
TEST(TouchAutoplay, ARunIsReproducibleFromItsSeed) {
    const fs::path dir = fs::temp_directory_path() / ("lodestar-autoplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    auto run = [&](int seed, const std::string& name) {
        const std::string out = (dir / name).string();
        const std::string cmd = std::string(LODESTAR_BINARY) + " --headless --autoplay --map 101 --frames 1800 --seed " +
                                std::to_string(seed) + " --data-dir " + (dir / name).string() + ".data --dump-state " +
                                out + " >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::ifstream in(out);
        std::stringstream ss;
        ss << in.rdbuf();
        auto doc = nlohmann::json::parse(ss.str());
        return std::make_pair(doc["statics"], doc["sounds"]);
    };
    auto a = run(11, "a.json");
    auto b = run(11, "b.json");
    auto c = run(12, "c.json");
    fs::remove_all(dir);
    EXPECT_GT(a.first["MapLoader.score"].get<long long>(), 0) << "the bot played";
    EXPECT_EQ(a.first, b.first);
    EXPECT_EQ(a.second, b.second);
    EXPECT_TRUE(a.first["MapLoader.score"] != c.first["MapLoader.score"] || a.second != c.second);
}

}  // namespace
