// The splash: the overlay's opacity over the frame times of its drawing passes, the timeline from
// the first frame to the home menu, a tap that skips it; and the fade of every scene change.
#include <gtest/gtest.h>

#include <algorithm>

#include "menus/Fading.h"
#include "menus/SceneFade.h"
#include "support/PlayDriver.h"

namespace {

Fading* overlay(PlayDriver& d) {
    auto* screen = d.find("Screen");
    return screen ? screen->GetComponent<Fading>() : nullptr;
}

TEST(Splash, TheOverlayClearsOverTwoSecondsOfDrawingPassesAndStaysInItsRange) {
    PlayDriver d;
    d.loadScene("Loading");
    d.frames(1);
    Fading* fade = overlay(d);
    ASSERT_TRUE(fade);
    // The first pass: almost opaque, over the whole screen, in front of every other overlay drawing.
    EXPECT_FLOAT_EQ(fade->alpha, 1 - 0.5f / 60);
    engine::DrawList list = d.eng->buildDrawList();
    ASSERT_EQ(list.overlay.size(), 1u);
    EXPECT_EQ(list.overlay[0].w, 480);
    EXPECT_EQ(list.overlay[0].h, 800);
    EXPECT_EQ(list.overlay[0].depth, -1000);
    EXPECT_FLOAT_EQ(list.overlay[0].color.a, fade->alpha);

    // Clear once the frame times add up to 2 s, whatever their sizes; never below 0.
    for (int i = 0; i < 19; ++i) d.eng->step(0.1f);
    EXPECT_NEAR(fade->alpha, 0.5f * (2 - 1.0f / 60 - 1.9f), 1e-5f);
    d.eng->step(0.1f);
    EXPECT_EQ(fade->alpha, 0);
    d.eng->step(1.0f);
    EXPECT_EQ(fade->alpha, 0);

    // Towards opaque (its return is the fade speed), never above 1.
    EXPECT_EQ(fade->BeginFade(1), 0.5f);
    fade->fadeSpeed = 2;  // opaque well before the splash moves on
    d.eng->step(0.4f);
    EXPECT_FLOAT_EQ(fade->alpha, 0.8f);
    d.eng->step(0.4f);
    EXPECT_EQ(fade->alpha, 1);
    // A completed scene load turns a live overlay back to clearing.
    fade->OnLevelWasLoaded();
    EXPECT_EQ(fade->fadeDir, -1);
}

TEST(Splash, FadesInWaitsFadesOutAndOpensTheHomeMenuAtFourPointOneSeconds) {
    PlayDriver d;
    d.loadScene("Loading");
    // 3.6 s: the fade towards opaque begins; 0.5 s later (the fade speed taken as seconds) the
    // home menu is asked for, and it comes at the end of that frame.
    d.frames(215);
    EXPECT_EQ(overlay(d)->fadeDir, -1);
    EXPECT_EQ(overlay(d)->alpha, 0) << "cleared long before";
    d.frames(2);
    EXPECT_EQ(overlay(d)->fadeDir, 1);
    d.frames(28);
    ASSERT_EQ(d.eng->sceneName(), "Loading");
    EXPECT_NEAR(overlay(d)->alpha, 28 * 0.5f / 60, 0.01f) << "partly transparent when the menu comes";
    d.frames(2);
    EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    EXPECT_NEAR(d.eng->gameTime(), 4.1, 2.0 / 60);
}

}  // namespace

namespace {

// A tap skips the splash: the home menu at once, and the tap's release does nothing there.
TEST(Splash, ATapSkipsToTheHomeMenu) {
    for (const int at : {1, 90}) {
        SCOPED_TRACE(at);
        PlayDriver d;
        d.loadScene("Loading");
        d.frames(at);
        const auto arcade = engine::Vec3{240, 400, 0};
        d.press(arcade.x, arcade.y);
        d.frames(1);
        EXPECT_EQ(d.eng->sceneName(), "HomeScene");
        d.frames(3);
        d.release(arcade.x, arcade.y);
        d.frames(2);
        EXPECT_EQ(d.eng->sceneName(), "HomeScene");
    }
}

}  // namespace

namespace {

// The night over the screen in this frame's overlay, or 0.
float nightOver(PlayDriver& d) {
    float most = 0;
    for (const engine::OverlayItem& o : d.eng->buildDrawList().overlay) most = std::max(most, o.color.a);
    return most;
}

// Every scene change comes up out of the night in a quarter of a second and takes input at once;
// leaving the splash, the fade goes on from where the splash's own overlay was.
TEST(SceneFade, EachSceneComesUpOutOfTheNightInAQuarterOfASecond) {
    {
        PlayDriver d;
        d.loadScene("HomeScene");
        d.frames(2);
        EXPECT_EQ(nightOver(d), 0) << "the first scene of a run comes up as it is";
        for (const bool tapAtOnce : {false, true}) {
            SCOPED_TRACE(tapAtOnce ? "tapped at once" : "left alone");
            engine::SceneManager::LoadScene("WorldSelect");
            d.frames(1);
            EXPECT_NEAR(nightOver(d), SceneFade::kDarkest, 0.05f);
            if (!tapAtOnce) {
                d.seconds(SceneFade::kSeconds);
                EXPECT_EQ(nightOver(d), 0) << "clear after a quarter of a second";
                continue;
            }
            // The new scene takes a tap in its first frame: "back" leads home 0.15 s later.
            const auto back = engine::Camera::WorldToScreenPoint(d.find("back")->worldPosition());
            d.press(back.x, back.y);
            d.frames(1);
            d.release(back.x, back.y);
            d.seconds(0.2f);
            EXPECT_EQ(d.eng->sceneName(), "HomeScene");
        }
    }
    // From the splash: no darker than the splash's overlay was when the home menu came.
    PlayDriver s;
    s.loadScene("Loading");
    s.frames(244);
    const float splash = nightOver(s);
    ASSERT_GT(splash, 0.1f);
    s.frames(4);
    ASSERT_EQ(s.eng->sceneName(), "HomeScene");
    EXPECT_LE(nightOver(s), splash + 0.01f);
    EXPECT_GT(nightOver(s), 0);
}

}  // namespace
