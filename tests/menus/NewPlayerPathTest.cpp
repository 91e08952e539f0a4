// A new player's first visit, from the first frame to the back key that quits: splash, home menu,
// the first world, level 1 (a bot plays it) to a win, the next level, the pause screen's way to the
// level list, back to the home menu, classic mode, its pause screen's way home, and out.
#include <gtest/gtest.h>

#include <functional>

#include "input/TouchTestBoard.h"
#include "progress/ProgressTestData.h"

using namespace t7;

namespace {

struct NewPlayerPath : ::testing::Test {
    PlayDriver d;
    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
    }
    // Runs frames until `done` holds; false when `seconds` of game time pass first.
    bool until(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) d.frames(1);
        return done();
    }
    // The scene has loaded and run its first frame.
    bool reaches(const char* scene, float seconds = 2) {
        const bool there = until(seconds, [&] { return d.eng->sceneName() == scene; });
        d.frames(1);
        return there;
    }
    void tap(engine::GameObject* o) {
        ASSERT_TRUE(o);
        auto p = pixelOf(o);
        d.press(p.x, p.y);
        d.frames(3);
        d.release(p.x, p.y);
        d.frames(1);
    }
    void tap(const char* name) { tap(d.find(name)); }
};

TEST_F(NewPlayerPath, FromTheSplashThroughAWinToClassicModeAndOut) {
    game::LaunchOptions options;  // no scene, level or classic: the game's first scene
    options.headless = true;
    options.autoplay = options.greedy = true;
    std::string error;
    const std::string first = game::configure(*d.eng, options, error);
    ASSERT_EQ(first, "Loading") << error;
    d.eng->loadSceneNow(first);

    ASSERT_TRUE(reaches("HomeScene", 5));
    d.seconds(1);
    tap("Arcade");
    ASSERT_TRUE(reaches("WorldSelect"));
    tap("World1");
    ASSERT_TRUE(reaches("MapSelect"));
    engine::GameObject* levelOne = nullptr;
    for (auto* o : d.eng->sceneObjects())
        if (!levelOne && o->name == "level1(Clone)") levelOne = o;
    tap(levelOne);
    ASSERT_TRUE(reaches("PlayScene"));
    EXPECT_EQ(MapLoader::MapPlayer.Level, 1);
    EXPECT_EQ(MapLoader::Mode, 1);

    ASSERT_TRUE(until(200, [] { return Menu::IsWin; })) << "the bot did not win level 1";
    d.seconds(2);
    tap("next");
    ASSERT_TRUE(until(1, [] { return !Menu::IsWin; }));
    EXPECT_EQ(MapLoader::MapPlayer.Level, 2);

    d.seconds(6);
    d.back();
    d.frames(2);
    ASSERT_TRUE(Touch::isPause);
    tap("menu");
    ASSERT_TRUE(reaches("MapSelect"));
    EXPECT_EQ(WorldData::world, 0);
    tap("btn_back");
    ASSERT_TRUE(reaches("WorldSelect"));
    tap("back");
    ASSERT_TRUE(reaches("HomeScene"));

    d.seconds(1);
    tap("classic");
    ASSERT_TRUE(reaches("PlayScene"));
    EXPECT_EQ(MapLoader::Mode, 0);
    d.seconds(6);
    d.back();
    d.frames(2);
    ASSERT_TRUE(Touch::isPause);
    tap("menu");
    ASSERT_TRUE(reaches("HomeScene"));

    EXPECT_FALSE(d.eng->quitRequested());
    d.back();
    d.frames(1);
    EXPECT_TRUE(d.eng->quitRequested());
    EXPECT_EQ(d.eng->exitCode(), 0);
}

}  // namespace
