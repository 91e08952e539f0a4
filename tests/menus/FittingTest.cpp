// Fitting the layout to the screen: the screen an output of any size shows, and the fitting
// behaviours' values for the four screens they were worked out for.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "menus/CanvasScale.h"
#include "support/PlayDriver.h"

namespace {

TEST(Fitting, PortraitScreensFromFourThirdsToTwentyOneNinthsAreTheScreenAndOthersAreLetterboxed) {
    struct Case {
        int w, h, screenW, screenH;
    };
    const Case cases[] = {
        {480, 800, 480, 800},     {1080, 1920, 1080, 1920}, {768, 1024, 768, 1024}, {1080, 2520, 1080, 2520},
        {1080, 2800, 1080, 2520},  // taller than 21:9: bars above and below
        {900, 1000, 750, 1000},    // squarer than 4:3: bars at the sides
        {1920, 1080, 810, 1080},   // a landscape window
        // Just past the edges: the nearest allowed shape, with thin bars.
        {1080, 2600, 1080, 2520}, {1080, 2521, 1080, 2520}, {1000, 1300, 975, 1300}, {769, 1024, 768, 1024},
        // Just inside them: the whole screen.
        {1080, 2519, 1080, 2519}, {767, 1024, 767, 1024},
    };
    engine::Engine eng;
    for (const Case& c : cases) {
        const engine::Engine::Size s = eng.fitScreen(c.w, c.h);
        EXPECT_EQ(std::pair(s.width, s.height), std::pair(c.screenW, c.screenH)) << c.w << " x " << c.h;
    }
}

// The values worked out for these screens, and what they make of the scenes' objects.
TEST(Fitting, TheFittingBehavioursGiveTheirWorkedValues) {
    struct Case {
        int w, h;
        float mapC, cubeC, ratioW, ratioH;
    };
    const Case cases[] = {
        {480, 800, 0, 0, 1, 1},
        {720, 1280, 0.0444445f, 0.1111112f, 1.5f, 1.6f},
        {1080, 1920, 0.0444445f, 0.1111112f, 2.25f, 2.4f},
        {768, 1024, 0.1333333f, 0.3333333f, 1.6f, 1.28f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        PlayDriver d;
        d.eng->setOutputSize(c.w, c.h);
        d.loadScene("HomeScene");
        d.frames(1);
        EXPECT_EQ(engine::Screen::width(), c.w);
        // MapScaler on the board's group (scale 1 before): both axes lose c.
        d.startClassic();
        d.frames(1);
        const engine::Vec3 board = d.find("BoardFit")->localScale;
        EXPECT_NEAR(board.x, 1 - c.mapC, 1e-6f);
        EXPECT_NEAR(board.y, 1 - c.mapC, 1e-6f);
        EXPECT_EQ(board.z, 1);
        // CanvasScale on the top bar's group: both axes of the size by the width ratio, z to 0;
        // only the height of its place by the height ratio.
        auto* topFit = d.find("TopFit");
        auto* fit = topFit->GetComponent<CanvasScale>();
        EXPECT_FLOAT_EQ(fit->ratioW, c.ratioW);
        EXPECT_FLOAT_EQ(fit->ratioH, c.ratioH);
        EXPECT_FLOAT_EQ(topFit->localScale.x, 80 * c.ratioW);
        EXPECT_FLOAT_EQ(topFit->localScale.y, 80 * c.ratioW);
        EXPECT_EQ(topFit->localScale.z, 0);
        EXPECT_FLOAT_EQ(topFit->localPosition.x, 240 * c.ratioW);
        EXPECT_FLOAT_EQ(topFit->localPosition.y, 800 * c.ratioH);
        EXPECT_EQ(topFit->localPosition.z, 0);
        // So the bar spans the screen's width and touches its top.
        const engine::Vec2 bar = d.find("bar")->GetComponent<engine::SpriteDisplay>()->drawnSize();
        const float viewWidth = 10.0f * static_cast<float>(c.w) / static_cast<float>(c.h);
        EXPECT_NEAR(bar.x, viewWidth, 1e-4f);
        EXPECT_NEAR(d.find("bar")->worldPosition().y + bar.y / 2, 5, 1e-4f);
        // BGScaler: the background covers the view exactly.
        const engine::Vec2 bg = d.find("Background")->GetComponent<engine::SpriteDisplay>()->drawnSize();
        EXPECT_NEAR(bg.x, viewWidth, 1e-4f);
        EXPECT_NEAR(bg.y, 10, 1e-4f);
        // Screenresuluton on the home menu's band (scale x 4.4 before): x loses c, y keeps.
        d.loadScene("HomeScene");
        d.frames(1);
        const engine::Vec3 band = d.find("card")->localScale;
        EXPECT_NEAR(band.x, 4.4f - c.cubeC, 1e-5f);
        EXPECT_EQ(band.y, 1);
    }
}

// The play on every portrait shape: the top bar spans the width at the top, no larger than the
// board (at 4:3 the two keep their proportion); the board hangs from the bar where there is little
// height to spare (5:3, 16:9) and stands in the middle of what the bar leaves on taller (and on
// 4:3) screens, with no more than about 15 % of the height empty under it; nothing leaves the view.
TEST(Fitting, ThePlayUsesTheHeightOfEveryShape) {
    struct Case {
        int w, h;
        bool joined;  // the frame's top band under the bar, as at 480 x 800
    };
    const Case cases[] = {{480, 800, true},    {1080, 1920, true},  {768, 1024, false}, {1080, 2340, false},
                          {1080, 2520, false}, {390, 844, false},   {412, 915, false}};
    float reference = 0;  // the pause button's width over a board step at 480 x 800
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        PlayDriver d;
        d.eng->setOutputSize(c.w, c.h);
        d.startClassic();
        d.frames(1);
        auto edge = [&](const char* name, float side) {
            engine::GameObject* o = d.find(name);
            return o->worldPosition().y + side * o->GetComponent<engine::SpriteDisplay>()->drawnSize().y / 2;
        };
        const float viewWidth = 10.0f * static_cast<float>(c.w) / static_cast<float>(c.h);
        EXPECT_NEAR(d.find("bar")->GetComponent<engine::SpriteDisplay>()->drawnSize().x, viewWidth, 1e-4f);
        EXPECT_NEAR(edge("bar", 1), 5, 1e-4f);
        const float barBottom = edge("bar", -1), frameTop = edge("BoardFrame", 1), frameBottom = edge("BoardFrame", -1);
        EXPECT_GE(frameBottom, -5);
        if (c.joined) {
            EXPECT_GE(frameTop, barBottom) << "no gap";
            EXPECT_LT(frameTop - barBottom, 0.16f);
        } else {
            EXPECT_NEAR(barBottom - frameTop, frameBottom + 5, 0.1f) << "as much above as below";
            EXPECT_LE(frameBottom + 5, 1.51f) << "about 15 % of the height at most";
        }
        const float pause = d.find("pause")->GetComponent<engine::SpriteDisplay>()->drawnSize().x;
        const float step = d.find("Board")->worldScale().x;
        if (reference == 0) reference = pause / step;
        EXPECT_LE(pause / step, reference + 1e-4f) << "the bar no larger than the board";
        if (c.w == 768) {
            EXPECT_NEAR(pause / step, reference, 1e-4f) << "at 4:3 the two in proportion";
        }
    }
}

// Jewels falling into the board are drawn only once they are behind the frame's top band: a tall
// screen shows no jewel between the top bar and the board.
TEST(Fitting, JewelsFallingInAreDrawnOnceTheyReachTheBoard) {
    PlayDriver d;
    d.eng->setOutputSize(1080, 2520);
    d.startClassic();
    engine::GameObject* frame = nullptr;
    int falling = 0;
    for (int i = 0; i < 60 * 5; ++i) {
        d.frames(1);
        frame = d.find("BoardFrame");
        const float bandTop = frame->worldPosition().y + frame->GetComponent<engine::SpriteDisplay>()->drawnSize().y / 2;
        for (const engine::DrawItem& item : d.eng->buildDrawList().items)
            if (item.sprite.rfind("jewel_", 0) == 0) {
                EXPECT_LE(item.center.y + item.size.y / 2, bandTop + 1e-3f) << "frame " << i;
                if (item.center.y > bandTop - 1.0f) ++falling;
            }
    }
    EXPECT_GT(falling, 0) << "jewels were drawn coming in under the band";
}

TEST(Fitting, AScreenKeepsItsFittingUntilTheNextSceneLoad) {
    PlayDriver d;
    d.loadScene("WorldSelect");
    d.frames(1);
    d.eng->input.outputWidth = 1080;
    d.eng->input.outputHeight = 1920;
    d.frames(3);
    EXPECT_EQ(engine::Screen::width(), 480) << "the scene was laid out for 480 x 800";
    EXPECT_EQ(d.eng->buildDrawList().screenWidth, 480);
    engine::SceneManager::LoadScene("HomeScene");
    d.frames(1);
    EXPECT_EQ(engine::Screen::width(), 1080);
    EXPECT_EQ(engine::Screen::height(), 1920);
}

}  // namespace
