// The top bar's readings follow the play: the seconds left, the tiles still to clear, the warning
// of the last ten seconds with its ticks, and the classic score carried through a level-up.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/Cell.h"
#include "input/TouchTestBoard.h"
#include "play/PlayHud.h"

using namespace t7;

namespace {

PlayHud* hud() {
    auto* o = engine::Object::Find("top");
    return o ? o->GetComponent<PlayHud>() : nullptr;
}

std::string scoreLabel() {
    auto* o = engine::Object::Find("Screen");
    auto* loader = o ? o->GetComponent<MapLoader>() : nullptr;
    return loader && loader->TextMenu[0] ? loader->TextMenu[0]->text : "";
}

TEST(PlayHud, SecondsAndTilesFollowThePlay) {
    resetPlayStatics();
    PlayDriver d(6);
    d.startLevel("t7_plain", 1, swapBoard());
    d.frames(1);
    ASSERT_TRUE(hud());
    EXPECT_EQ(hud()->TimeText->text, "200");
    EXPECT_EQ(hud()->GoalText->text, "63 tiles to clear");
    settle(d);

    MapLoader::time = 123.4f;
    d.frames(1);
    EXPECT_EQ(hud()->TimeText->text, "124") << "whole seconds, rounded up";
    MapLoader::time = 0.5f * PlayDriver::kStep;
    d.frames(1);
    EXPECT_EQ(hud()->TimeText->text, "0") << "the time-out shows 0";

    CellScript::cellAt(3, 3)->playAnimation();  // one layer-one cell cleared
    d.frames(1);
    EXPECT_EQ(hud()->GoalText->text, "62 tiles to clear");
    EXPECT_TRUE(hud()->GoalIcons[0]->activeSelf()) << "the tile picture";
    EXPECT_FALSE(hud()->GoalIcons[1]->activeSelf()) << "the star picture";
}

TEST(PlayHud, WarningStartsAtTenSecondsAndTicksEachSecond) {
    resetPlayStatics();
    PlayDriver d(6);
    d.startLevel("t7_plain", 1, swapBoard());
    settle(d);
    MapLoader::time = 10.3f;
    d.takeSounds();
    int ticks = 0;
    while (MapLoader::time > 7.9f) {
        d.frames(1);
        const bool low = MapLoader::time <= PlayHud::kWarningTime;
        ASSERT_EQ(hud()->warning, low) << "time " << MapLoader::time;
        EXPECT_EQ(hud()->BarFill->sprite.name, low ? "time_bar_fill_low" : "time_bar_fill");
        EXPECT_EQ(hud()->WarningPulse[0]->isEnabled(), low);
        auto sounds = d.takeSounds();
        ticks += static_cast<int>(std::count(sounds.begin(), sounds.end(), "tick"));
    }
    EXPECT_EQ(ticks, 3) << "at 10, 9 and 8 seconds";

    // Paused, the clock stands still and no tick comes.
    engine::Time::setTimeScale(0);
    d.seconds(2.0f);
    EXPECT_TRUE(d.takeSounds().empty());
    engine::Time::setTimeScale(1);

    // A clock bonus that lifts the time over ten seconds ends the warning.
    MapLoader::time = 15.0f;
    d.frames(1);
    EXPECT_FALSE(hud()->warning);
    EXPECT_EQ(hud()->BarFill->sprite.name, "time_bar_fill");
}

TEST(PlayHud, ClassicScoreLabelShowsTheCarriedScoreThroughALevelUp) {
    resetPlayStatics();
    PlayDriver d(8);
    d.startClassic(swapBoard());
    settle(d);
    EXPECT_EQ(hud()->TimeText->text, "5000") << "the classic bar shows its target";
    MapLoader::score = 4321;
    d.find("Screen")->GetComponent<MapLoader>()->Scoreupdate();
    Menu::scorebar = 5001;
    const engine::GameObject* firstScreen = d.find("Screen");
    bool reloaded = false;
    for (int frame = 0; frame < 240; ++frame) {
        d.frames(1);
        reloaded = reloaded || d.find("Screen") != firstScreen;
        // Every frame drawn, the old level's last ones and the new level's first ones alike.
        ASSERT_EQ(scoreLabel(), std::to_string(MapLoader::score)) << "frame " << frame;
    }
    EXPECT_TRUE(reloaded);
    EXPECT_GE(MapLoader::score, 4321);
}

}  // namespace
