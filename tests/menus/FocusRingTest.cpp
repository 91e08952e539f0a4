// The menus and the play's screens under the keys and a gamepad: the ring comes up with the first
// press on the button a player wants first, moves to the nearest button the way an arrow points
// (turning pages and scrolling lists to show it), presses it as a tap would, and hides when the
// pointer moves.
#include <gtest/gtest.h>

#include "input/TouchTestBoard.h"
#include "menus/FocusRing.h"
#include "menus/WorldTouch.h"
#include "menus/SelectMapTouch.h"
#include "progress/ProgressTestData.h"
#include "progress/level.h"

using namespace t7;
using engine::Key;
using engine::PadButton;

namespace {

struct FocusRingTest : ::testing::Test {
    PlayDriver d;
    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
    }
    void key(Key k, int frames = 1) {
        d.eng->input.keys |= bitOf(k);
        d.frames(frames);
    }
    void button(PadButton b, int frames = 1) {
        d.eng->input.buttons |= bitOf(b);
        d.frames(frames);
    }
    FocusRing* ring() {
        auto* o = d.find("FocusRing");
        return o ? o->GetComponent<FocusRing>() : nullptr;
    }
    // The button the ring is round, or "" while it is hidden.
    std::string focused() {
        FocusRing* r = ring();
        if (!r || !r->Look.get() || !r->Look->activeInHierarchy() || !r->Focused) return "";
        return r->Focused->name;
    }
    void open(const char* scene) {
        d.loadScene(scene);
        d.frames(30);
    }
};

TEST_F(FocusRingTest, HomeMenuTheFirstPressShowsTheRingOnArcadeAndArrowsMoveIt) {
    open("HomeScene");
    EXPECT_EQ(focused(), "") << "no ring before the keys are used";
    key(Key::Down);
    EXPECT_EQ(focused(), "Arcade") << "the first press only brings the ring up";
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    key(Key::Down);
    EXPECT_EQ(focused(), "classic");
    key(Key::Up);
    EXPECT_EQ(focused(), "Arcade");
    key(Key::Up);
    EXPECT_EQ(focused(), "Arcade") << "nothing above: it stays";
    key(Key::Down);
    key(Key::Down);  // into the bar at the bottom
    const std::string inBar = focused();
    EXPECT_TRUE(inBar == "sound" || inBar == "rate" || inBar == "music" || inBar == "more") << inBar;

    // The pointer moving hides it; the keys bring it back where it was.
    d.eng->input.pointer = {100, 100, 0};
    d.frames(1);
    EXPECT_EQ(focused(), "");
    key(Key::Left);
    EXPECT_EQ(focused(), inBar);

    // The sound switch is pressed as a tap would press it.
    while (focused() != "sound") key(Key::Left);
    const std::string before = engine::Settings::GetString("sound", "ON");
    key(Key::Space);
    EXPECT_NE(engine::Settings::GetString("sound", "ON"), before);

    while (focused() != "Arcade") key(Key::Up);
    button(PadButton::South, 2);
    EXPECT_EQ(d.eng->sceneName(), "WorldSelect");
    d.frames(2);
    EXPECT_EQ(focused(), "World1") << "the keys stay in use: the ring is up in the next scene";
    button(PadButton::East, 2);  // the back key
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
}

TEST_F(FocusRingTest, WorldsAndLevelsTurnTheirPagesToShowTheButtonTheRingGoesTo) {
    progress_test::storeProgress([](std::vector<Player>& levels) {
        for (int i = 0; i < 123; ++i) levels[i].UnLocked = true;  // world 1, and world 2 up to level 123
    });
    open("WorldSelect");
    key(Key::Right);
    ASSERT_EQ(focused(), "World1");
    key(Key::Right, 40);
    EXPECT_EQ(focused(), "World2");
    EXPECT_EQ(WorldTouch::WorldIndex, 1) << "the strip did not turn to the second world";
    key(Key::Right, 40);
    EXPECT_EQ(focused(), "World2") << "the third world is locked: no button there";
    key(Key::Up);
    EXPECT_EQ(focused(), "back");
    key(Key::Down);
    key(Key::Enter, 2);
    EXPECT_EQ(d.eng->sceneName(), "MapSelect");
    EXPECT_EQ(WorldData::world, 1);

    d.frames(30);
    auto levelShown = [&] { return ring()->Focused ? ring()->Focused->GetComponent<level>()->map.Level : 0; };
    EXPECT_EQ(levelShown(), 119) << "the ring starts on the newest open level of the page shown";
    key(Key::Right, 40);  // past the page's last column: the next page's nearest open level
    EXPECT_EQ(levelShown(), 120);
    EXPECT_EQ(SelectMapTouch::GroupIndex, 1) << "the strip did not turn to the second page";
    key(Key::Left, 40);
    EXPECT_EQ(levelShown(), 103) << "back to the first page's top row";
    EXPECT_EQ(SelectMapTouch::GroupIndex, 0);
    key(Key::Enter, 20);
    EXPECT_EQ(d.eng->sceneName(), "PlayScene");
    EXPECT_EQ(MapLoader::MapPlayer.Level, 103);
}

TEST_F(FocusRingTest, TheEndAndPauseScreensStartOnTheButtonThatGoesOn) {
    d.startLevel("t7_plain", 1, swapBoard());
    settle(d);
    button(PadButton::Start, 15);
    ASSERT_TRUE(Touch::isPause);
    EXPECT_EQ(focused(), "resume") << "a gamepad was used: the ring is up at once";
    button(PadButton::Right);
    EXPECT_EQ(focused(), "restart");
    button(PadButton::Left);
    button(PadButton::South, 2);
    EXPECT_FALSE(Touch::isPause) << "resume was pressed";
    EXPECT_EQ(focused(), "") << "the board's cursor has the keys in play";

    menu()->Win();
    d.frames(90);
    EXPECT_EQ(focused(), "next");
    key(Key::Left);
    EXPECT_EQ(focused(), "restart");
    key(Key::Left);
    key(Key::Enter, 2);
    EXPECT_EQ(d.eng->sceneName(), "MapSelect") << "menu was pressed";
}

TEST_F(FocusRingTest, OnThePauseScreenTheLevelLabelShowsTheLevelsCards) {
    d.startLevel("t33_every_element", 1);
    settle(d);
    button(PadButton::Start, 15);
    ASSERT_TRUE(Touch::isPause);
    button(PadButton::Up);
    EXPECT_EQ(focused(), "level");
    auto cardsShown = [&] {
        for (engine::GameObject* o : d.eng->sceneObjects())
            if (o->name == "IceCard(Clone)" && o->activeInHierarchy()) return true;
        return false;
    };
    ASSERT_FALSE(cardsShown());
    button(PadButton::South, 2);
    EXPECT_TRUE(cardsShown()) << "the press did not show the level's cards";
    button(PadButton::South, 2);
    EXPECT_FALSE(cardsShown()) << "the second press did not put them away";
}

}  // namespace
