// The top bar: the time bar's width, when it starts, and the clock bonus.
#include <gtest/gtest.h>

#include "input/TouchTestBoard.h"

using namespace t7;

namespace {

engine::Vec3 barScale(PlayDriver& d) { return d.find("timeBar")->localScale; }

TEST(MenuBar, RunsFromFiveSecondsAndShrinksWithTheTime) {
    resetPlayStatics();
    PlayDriver d(4);
    d.startLevel("t7_plain", 1, swapBoard());
    d.seconds(4.9f);
    EXPECT_FALSE(Menu::isRun);
    EXPECT_FLOAT_EQ(MapLoader::time, 200.0f);
    while (!Menu::isRun) d.frames(1);
    EXPECT_NEAR(d.eng->gameTime(), 5.0, 0.02);
    d.frames(1);
    // The first running frame shows the full time, before its own decrease.
    EXPECT_NEAR(barScale(d).x, 28.2f, 1e-4);
    EXPECT_FLOAT_EQ(barScale(d).y, 1.0f);
    EXPECT_FLOAT_EQ(barScale(d).z, 0.2f);
    EXPECT_NEAR(MapLoader::time, 200.0f - PlayDriver::kStep, 1e-4);

    MapLoader::time = 100;
    d.frames(1);
    EXPECT_NEAR(barScale(d).x, 14.1f, 1e-4);
    d.seconds(1.0f);
    EXPECT_NEAR(MapLoader::time, 99.0f - PlayDriver::kStep, 1e-3);
}

// timeinc spreads the bonus over 0.4 s steps; tested before the bar runs, so only the bonus moves
// the time.
TEST(MenuBar, ClockBonus) {
    struct Case {
        const char* name;
        float start;
        bool won, lost;
        float afterFirstStep, atEnd;
    };
    const Case cases[] = {
        {"near the ceiling", 199.9f, false, false, 200.3f, 200.3f},
        {"with room", 100.0f, false, false, 100.4f, 122.4f},
        {"after a loss", 100.0f, false, true, 100.0f, 100.0f},
        {"after a win", 100.0f, true, false, 100.4f, 122.4f},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        resetPlayStatics();
        PlayDriver d(4);
        d.startLevel("t7_plain", 1, swapBoard());
        d.seconds(1.0f);
        ASSERT_FALSE(Menu::isRun);
        Menu::IsWin = c.won;
        Menu::IsLose = c.lost;
        MapLoader::time = c.start;
        menu()->timeinc(22);
        EXPECT_FLOAT_EQ(MapLoader::time, c.start) << "the first step waits";
        d.frames(1);
        EXPECT_NEAR(MapLoader::time, c.afterFirstStep, 1e-3);
        d.frames(70);
        EXPECT_NEAR(MapLoader::time, c.atEnd, 1e-3);
    }
}

}  // namespace
