// How a play ends: the time running out, the win, both in one frame, and the classic level-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "input/TouchTestBoard.h"

using namespace t7;

namespace {

bool shown(PlayDriver& d, const char* name) { return d.find(name) != nullptr; }

// Which of the time-out and the star's arrival comes first in a frame decides the outcome.
TEST(Outcome, TimeOutAndWinInOneFrame) {
    struct Case {
        const char* name;
        bool winFirst;
    };
    const Case cases[] = {{"star first", true}, {"time-out first", false}};
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetPlayStatics();
        PlayDriver d(6);
        d.startLevel("t7_plain", 1, swapBoard());
        settle(d);
        d.takeSounds();
        MapLoader::time = 0.5f * PlayDriver::kStep;  // runs out in the next frame
        if (c.winFirst) menu()->Win();
        d.frames(1);
        if (!c.winFirst) menu()->Win();
        d.frames(2);

        EXPECT_EQ(Menu::IsWin, c.winFirst);
        EXPECT_EQ(Menu::IsLose, !c.winFirst);
        EXPECT_FALSE(Menu::isRun);
        EXPECT_EQ(shown(d, "WinUI"), c.winFirst);
        EXPECT_EQ(shown(d, "LoseUI"), !c.winFirst);
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{c.winFirst ? "pass" : "fail"});
    }
}

// The outcome is taken once: a second win plays no second sound.
TEST(Outcome, ASecondWinChangesNothing) {
    resetPlayStatics();
    PlayDriver d(6);
    d.startLevel("t7_plain", 1, swapBoard());
    settle(d);
    d.takeSounds();
    menu()->Win();
    const float left = MapLoader::time;
    d.seconds(1.0f);
    menu()->Win();
    d.frames(1);
    EXPECT_TRUE(Menu::IsWin);
    EXPECT_FALSE(Menu::isRun);
    EXPECT_EQ(MapLoader::time, left) << "the bar stopped at the win";
    const auto winSounds = d.takeSounds();  // the win screen's stars land in between
    EXPECT_EQ(std::count(winSounds.begin(), winSounds.end(), "pass"), 1);
}

// Once a play has ended the board takes no swap, whatever the end screen lets through.
TEST(Outcome, NoSwapAfterTheEnd) {
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        resetPlayStatics();
        PlayDriver d(6);
        d.startLevel("t7_plain", 1, swapBoard());
        settle(d);
        if (won) menu()->Win();
        else MapLoader::time = 0.01f;
        d.frames(2);
        ASSERT_TRUE(Menu::IsWin || Menu::IsLose);
        // The end screens are not what holds the board here.
        for (const char* ui : {"WinUI", "LoseUI"})
            if (auto* o = d.find(ui)) o->SetActive(false);
        auto* a = jewelObj(2, 0);
        d.pressCell(2, 0);
        d.frames(1);
        d.moveCell(3, 0);
        d.frames(1);
        EXPECT_EQ(jewelObj(2, 0), a);
        EXPECT_FALSE(touch()->JewelSelected);
        EXPECT_FALSE(markerOn(2, 0));
        EXPECT_TRUE(engine::DumpLog::lists()["swaps"].empty());
    }
}

// A colour sweep that outlasts a time-out leaves the bar stopped: the loss is taken once.
TEST(Outcome, ASweepEndingAfterATimeOutTakesNoSecondLoss) {
    resetPlayStatics();
    PlayDriver d(6);
    d.startLevel("t7_plain", 1, swapBoard({{{3, 1}, 9}}));  // a colour bomb beside a 4, one of many
    settle(d);
    d.takeSounds();
    d.pressCell(3, 1);
    d.frames(1);
    d.moveCell(4, 1);
    d.frames(1);
    ASSERT_TRUE(Editor::down);
    ASSERT_FALSE(Menu::isRun);
    Menu::isRun = true;  // as a resume from the pause screen does in the middle of the sweep
    MapLoader::time = 0.1f;
    d.seconds(0.5f);
    ASSERT_TRUE(Menu::IsLose);
    for (int s = 0; s < 20 && Editor::down; ++s) d.seconds(1.0f);
    ASSERT_FALSE(Editor::down) << "the sweep is over";
    d.seconds(1.0f);
    EXPECT_FALSE(Menu::isRun);
    const auto sounds = d.takeSounds();
    EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "fail"), 1);
}

TEST(Outcome, TimeRunsOutToALoss) {
    resetPlayStatics();
    PlayDriver d(6);
    d.startLevel("t7_plain", 1, swapBoard());
    settle(d);
    d.takeSounds();
    MapLoader::time = 1.0f;
    d.seconds(0.9f);
    EXPECT_FALSE(Menu::IsLose);
    d.seconds(0.2f);
    EXPECT_TRUE(Menu::IsLose);
    EXPECT_FALSE(Menu::isRun);
    EXPECT_TRUE(shown(d, "LoseUI"));
    EXPECT_TRUE(shown(d, "PlayingUI")) << "a level-mode loss keeps the in-play interface";
    // The last second ticked on the clock before the loss.
    EXPECT_EQ(d.takeSounds(), (std::vector<std::string>{"tick", "fail"}));
    // The lose screen says why, and what the level still lacked.
    auto* content = findIn(d.find("LoseUI"), "content");
    EXPECT_EQ(content->FindChild("title")->GetComponent<engine::TextLabel>()->text, "Time's up!");
    EXPECT_EQ(content->FindChild("message")->GetComponent<engine::TextLabel>()->text, "63 tiles were left to clear");
}

// ---------------------------------------------------------------- classic mode

TEST(Outcome, ClassicScoreBarFillsAndLevelsUpOnceWithTheScoreCarriedOn) {
    resetPlayStatics();
    PlayDriver d(8);
    engine::Settings::SetString("ClassicHightScore", "7000");
    d.startClassic(swapBoard());
    d.frames(1);
    EXPECT_FLOAT_EQ(d.find("timeBar")->localScale.x, 0.0f) << "the score bar starts empty";
    settle(d);
    ASSERT_TRUE(Menu::isRun);
    const int level = MapLoader::MapPlayer.Level;

    Menu::scorebar = 4990;
    MapLoader::score = 12345;
    menu()->scoreinc(65);
    int frames = 0;
    while (Menu::scorebar <= 5000 && frames < 100) {
        d.frames(1);
        ++frames;
        EXPECT_NEAR(d.find("timeBar")->localScale.x, 0.00564f * static_cast<float>(Menu::scorebar), 0.00564f * 1.01f);
    }
    EXPECT_EQ(Menu::scorebar, 5001);
    EXPECT_TRUE(JewelSpawn::spawnStart) << "the level-up starts on the next frame of the bar";
    d.frames(1);
    EXPECT_TRUE(menu()->onetime);
    EXPECT_FALSE(JewelSpawn::spawnStart);
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) EXPECT_EQ(jewelObj(x, y), nullptr) << "every jewel is destroyed";
    d.seconds(1.0f);
    EXPECT_EQ(Menu::scorebar, 5001) << "the bar never passes 5001";
    EXPECT_EQ(MapLoader::MapPlayer.Level, level) << "the new level waits 1.5 s";

    const std::int64_t scoreAtLevelUp = MapLoader::score;
    d.seconds(0.6f);
    EXPECT_EQ(MapLoader::MapPlayer.Level, level + 1);
    EXPECT_EQ(MapLoader::MapPlayer.name(), "classic");
    EXPECT_EQ(MapLoader::MapPlayer.HightScore, 7000);
    EXPECT_TRUE(MapLoader::MapPlayer.UnLocked);
    EXPECT_EQ(MapLoader::Mode, 0);
    EXPECT_GE(MapLoader::score, scoreAtLevelUp) << "the score runs on";
    EXPECT_GE(scoreAtLevelUp, 12345);
    // The new classic level starts with an empty bar and refills again.
    EXPECT_EQ(Menu::scorebar, 0);
    EXPECT_TRUE(JewelSpawn::spawnStart);
    EXPECT_FALSE(menu()->onetime);
    d.seconds(6.0f);
    EXPECT_NE(jewelObj(3, 3), nullptr);
    EXPECT_FALSE(Menu::IsLose);
}

}  // namespace
