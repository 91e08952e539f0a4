// Pausing a play: the pause button with its pressed look and click, the back key, and no pause
// once the play has ended.
#include <gtest/gtest.h>

#include "input/TouchTestBoard.h"

using namespace t7;

namespace {

struct TouchPause : ::testing::Test {
    PlayDriver d{2};
    void SetUp() override {
        resetPlayStatics();
        d.startLevel("t7_plain", 1, swapBoard());
        settle(d);
        d.takeSounds();
    }
    void pressPause() {
        auto p = pixelOf(d.find("pause"));
        d.press(p.x, p.y);
    }
    std::string pauseSprite() { return d.find("pause")->GetComponent<engine::SpriteDisplay>()->sprite.name; }
    bool pauseShown() { return d.find("PauseUI") != nullptr; }
};

TEST_F(TouchPause, ButtonShowsItsPressedLookThenStopsTheClockAfterAShortBeat) {
    pressPause();
    d.frames(1);
    EXPECT_TRUE(Touch::isPause);
    EXPECT_EQ(pauseSprite(), "pause_button_pressed");
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"click"});
    EXPECT_FALSE(pauseShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);

    // A second press within the beat is ignored: no second click, no second routine.
    d.frames(3);
    pressPause();
    d.frames(1);
    EXPECT_TRUE(d.takeSounds().empty());

    d.seconds(0.15f);
    EXPECT_EQ(pauseSprite(), "pause_button");
    EXPECT_TRUE(pauseShown());
    EXPECT_EQ(engine::Time::timeScale(), 0.0f);
    // The clock stands: the bar does not move while paused.
    const float left = MapLoader::time;
    d.seconds(2.0f);
    EXPECT_EQ(MapLoader::time, left);
    EXPECT_TRUE(d.takeSounds().empty());
}

// The back key, and the player looking away (the page hidden, the window left), pause at once.
TEST_F(TouchPause, BackKeyOrLookingAwayPausesAtOnceWithoutSoundOrPressedLook) {
    for (bool away : {false, true}) {
        SCOPED_TRACE(away ? "looked away" : "back key");
        SetUp();
        auto lookAway = [&] { d.eng->input.focusLost = true; };
        away ? lookAway() : d.back();
        d.frames(1);
        EXPECT_TRUE(Touch::isPause);
        EXPECT_TRUE(pauseShown());
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_EQ(pauseSprite(), "pause_button");
        EXPECT_TRUE(d.takeSounds().empty());
        // Doing it again changes nothing here (resuming belongs to the pause screen; looking away
        // from the pause screen keeps it).
        away ? lookAway() : d.back();
        d.frames(3);
        EXPECT_TRUE(Touch::isPause);
        EXPECT_TRUE(pauseShown());
    }
}

TEST_F(TouchPause, NoPauseAfterTheEnd) {
    struct Case {
        const char* name;
        bool win, lose, button;
    };
    const Case cases[] = {
        {"won, button", true, false, true},
        {"won, back key", true, false, false},
        {"lost, button", false, true, true},
        {"lost, back key", false, true, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Menu::IsWin = c.win;
        Menu::IsLose = c.lose;
        if (c.button)
            pressPause();
        else
            d.back();
        d.frames(12);
        EXPECT_FALSE(Touch::isPause);
        EXPECT_FALSE(pauseShown());
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_TRUE(d.takeSounds().empty());
    }
}

// The play ends in the beat between the pause button and the pause screen (the clock runs out):
// the end screen stays alone, and the clock is not stopped behind it.
TEST_F(TouchPause, APlayThatEndsInTheButtonsBeatShowsNoPauseScreen) {
    MapLoader::time = 0.05f;
    pressPause();
    d.seconds(0.5f);
    ASSERT_TRUE(Menu::IsLose);
    EXPECT_NE(d.find("LoseUI"), nullptr);
    EXPECT_FALSE(pauseShown());
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
}

// The play ends in the very frame it is paused (the star lands as the back key is pressed): the
// pause screen gives way to the end screen, whose clock runs.
TEST_F(TouchPause, APlayThatEndsInTheFrameOfThePauseShowsItsEndScreenAlone) {
    d.back();
    d.frames(1);
    ASSERT_TRUE(pauseShown());
    menu()->Win();
    d.frames(1);
    EXPECT_FALSE(pauseShown());
    EXPECT_FALSE(Touch::isPause);
    EXPECT_EQ(engine::Time::timeScale(), 1.0f);
    EXPECT_NE(d.find("WinUI"), nullptr);
}

}  // namespace
