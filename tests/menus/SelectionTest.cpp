// World and level selection: swipes (the 20-pixel rule, the trailing reference, the ends of the
// strips), the stored pages, taps by object name, and the ways back.
#include <gtest/gtest.h>

#include "input/TouchTestBoard.h"
#include "menus/GroupMove.h"
#include "menus/Notice.h"
#include "menus/SelectMapTouch.h"
#include "menus/WorldMove.h"
#include "menus/WorldTouch.h"
#include "progress/ProgressTestData.h"
#include "progress/level.h"

using namespace t7;
using engine::Settings;

namespace {

struct Selection : ::testing::Test {
    PlayDriver d;
    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
        WorldTouch::WorldIndex = 0;
        SelectMapTouch::GroupIndex = 0;
    }
    void open(const char* scene) {
        d.loadScene(scene);
        d.frames(1);
    }
    engine::GameObject* strip(const char* name) { return d.find(name); }
    // Holds at (x, 700), below the strip's buttons, moves by `dx` pixels over `frames` frames,
    // holds still for `rest` frames and releases there.
    void swipe(float x, float dx, int frames = 6, int rest = 2) {
        d.press(x, 700);
        d.frames(1);
        for (int i = 1; i <= frames; ++i) {
            d.eng->input.pointer = {x + dx * static_cast<float>(i) / static_cast<float>(frames), 700, 0};
            d.frames(1);
        }
        d.frames(rest);
        d.release(x + dx, 700);
        d.frames(1);
    }
    void tapAt(engine::Vec3 p, int hold = 3) {
        d.press(p.x, p.y);
        d.frames(hold);
        d.release(p.x, p.y);
        d.frames(1);
    }
};

TEST_F(Selection, AFirstVisitOpensThePageZeroOfEveryStrip) {
    open("WorldSelect");
    EXPECT_EQ(WorldTouch::WorldIndex, 0);
    EXPECT_FLOAT_EQ(strip("WorldStrip")->localPosition.x, 0);
    EXPECT_EQ(d.find("dot1")->GetComponent<engine::SpriteDisplay>()->sprite.name, "page_dot_current");
    EXPECT_EQ(d.find("title")->FindChild("name")->GetComponent<engine::TextLabel>()->text, "Dawn Meadow");
    for (int w = 0; w < 3; ++w) {
        WorldData::world = w;
        open("MapSelect");
        EXPECT_EQ(SelectMapTouch::world, w + 1);
        EXPECT_EQ(SelectMapTouch::GroupIndex, 0);
        EXPECT_FLOAT_EQ(strip("GroupStrip")->localPosition.x, 0);
    }
}

TEST_F(Selection, OnlyAQuickMoveOfMoreThanTwentyPixelsPages) {
    struct Case {
        const char* name;
        float dx;
        int frames, rest;
        int page;  // the stored page afterwards; -1: none stored
    };
    const Case cases[] = {
        {"twenty pixels is a tap", -20, 4, 30, -1},
        {"twenty-one pages", -21, 4, 2, 1},
        {"a swipe to the right on the first page", 60, 4, 2, -1},
        {"a slow drift, 15 pixels in each 0.4 s", -150, 240, 2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Settings::DeleteKey("WORLD");
        WorldData::world = 0;
        open("WorldSelect");
        swipe(300, c.dx, c.frames, c.rest);
        d.seconds(1);
        EXPECT_EQ(d.eng->sceneName(), "WorldSelect");
        EXPECT_EQ(Settings::HasKey("WORLD"), c.page >= 0);
        if (c.page >= 0) {
            EXPECT_EQ(Settings::GetInt("WORLD"), c.page);
        }
        EXPECT_EQ(WorldTouch::WorldIndex, std::max(c.page, 0));
    }
}

TEST_F(Selection, ThePageIsStoredAtTheSwipeAndTheIndexFollowsWhenTheStripArrives) {
    open("WorldSelect");
    d.press(240, 700);
    d.frames(1);
    d.eng->input.pointer = {200, 700, 0};
    d.frames(1);
    // Stored at once; the strip is on its way; the index is still the old page's.
    EXPECT_EQ(Settings::GetInt("WORLD"), 1);
    EXPECT_EQ(d.find("dot2")->GetComponent<engine::SpriteDisplay>()->sprite.name, "page_dot_current");
    EXPECT_EQ(WorldTouch::WorldIndex, 0);
    EXPECT_EQ(d.find("title")->FindChild("name")->GetComponent<engine::TextLabel>()->text, "Deep Sea");
    d.seconds(0.3f);
    EXPECT_LT(strip("WorldStrip")->localPosition.x, 0);
    EXPECT_EQ(WorldTouch::WorldIndex, 0);
    d.seconds(0.4f);
    EXPECT_FLOAT_EQ(strip("WorldStrip")->localPosition.x, -5);
    EXPECT_EQ(WorldTouch::WorldIndex, 1);
    // The hold goes on moving after its slide has ended: one swipe turns one page, however long.
    d.eng->input.pointer = {160, 700, 0};
    d.seconds(0.2f);
    d.eng->input.pointer = {100, 700, 0};
    d.seconds(0.8f);
    EXPECT_EQ(Settings::GetInt("WORLD"), 1);
    EXPECT_EQ(WorldTouch::WorldIndex, 1);
    // The release of a swipe is no tap.
    d.release(100, 700);
    d.frames(2);
    EXPECT_EQ(d.eng->sceneName(), "WorldSelect");

    // Left during a slide, the scene reopens at the new page.
    d.seconds(1);
    swipe(300, -60);
    EXPECT_EQ(Settings::GetInt("WORLD"), 2);
    open("WorldSelect");
    EXPECT_EQ(WorldTouch::WorldIndex, 2);
    EXPECT_FLOAT_EQ(strip("WorldStrip")->localPosition.x, -10);
}

// A fast, long swipe held still at its end turns one page, and so does one the other way; a tap
// right after a swipe turns none (the swipe's trailing reference is not the tap's). On the world
// strip and on the level pages.
TEST_F(Selection, OneSwipeTurnsOnePage) {
    for (const char* scene : {"WorldSelect", "MapSelect"}) {
        SCOPED_TRACE(scene);
        const bool worlds = std::string(scene) == "WorldSelect";
        auto page = [&] { return worlds ? WorldTouch::WorldIndex : SelectMapTouch::GroupIndex; };
        Settings::DeleteKey("WORLD");
        Settings::DeleteKey(SelectMapTouch::PageKey(1));
        WorldData::world = 0;
        open(scene);
        swipe(400, -300, 10, 40);  // 300 pixels in 0.17 s, then held for two thirds of a second
        EXPECT_EQ(page(), 1);
        tapAt({400, 700, 0});      // where the swipe began, at once
        d.seconds(1);
        EXPECT_EQ(page(), 1);
        EXPECT_EQ(d.eng->sceneName(), scene);
        swipe(100, 300, 10, 40);
        d.seconds(1);
        EXPECT_EQ(page(), 0);
    }
}

TEST_F(Selection, TheWorldStripOvershootsItsTargetAndTheGroupStripStopsOnIt) {
    open("WorldSelect");
    auto* world = strip("WorldStrip");
    world->GetComponent<WorldMove>()->X = -5;
    open("MapSelect");
    auto* group = strip("GroupStrip");
    auto* groups = group->GetComponent<GroupMove>();
    groups->X = -5.5f;
    group->localPosition.x = -5.3f;  // 0.2 short: one step of 1/60 s (0.167) goes on, the next would pass
    d.frames(1);
    EXPECT_FLOAT_EQ(group->localPosition.x, -5.5f) << "stopped on the target, and arrived in the same call";
    EXPECT_EQ(groups->X, -100);
    EXPECT_EQ(SelectMapTouch::GroupIndex, 1);

    open("WorldSelect");
    world = strip("WorldStrip");
    auto* mover = world->GetComponent<WorldMove>();
    mover->X = -5;
    world->localPosition.x = -4.84f;
    d.frames(1);
    EXPECT_LT(world->localPosition.x, -5) << "the world strip's step passes the target";
    EXPECT_EQ(mover->X, -5) << "arrival is tested before a step only";
    d.frames(1);
    EXPECT_FLOAT_EQ(world->localPosition.x, -5);
    EXPECT_EQ(WorldTouch::WorldIndex, 1);
    // At a low frame rate a step passes the target by half the tolerance at most, so it lands.
    mover->X = 0;
    for (int i = 0; i < 40 && mover->X != -100; ++i) d.eng->step(0.1f);
    EXPECT_FLOAT_EQ(world->localPosition.x, 0);
}

TEST_F(Selection, TapsAreDecidedByName) {
    // Worlds 1 and 2 open.
    progress_test::storeProgress([](std::vector<Player>& l) {
        for (int i = 0; i < 100; ++i) l[i].UnLocked = true;
    });
    open("WorldSelect");
    // Tapped while the strip slides from world 1 to world 2: the name decides.
    swipe(300, -60, 4, 0);
    d.frames(6);
    ASSERT_NE(strip("WorldStrip")->localPosition.x, 0);
    ASSERT_NE(strip("WorldStrip")->localPosition.x, -5);
    tapAt(pixelOf(d.find("World2")), 2);
    d.frames(1);
    EXPECT_EQ(d.eng->sceneName(), "MapSelect");
    EXPECT_EQ(WorldData::world, 1);
    EXPECT_EQ(SelectMapTouch::world, 2);

    // A level button: its press animation, 0.15 s, then its record in level mode.
    MapLoader::Mode = 0;
    engine::GameObject* first = nullptr;
    for (auto* o : d.eng->sceneObjects())
        if (o->name == "level1(Clone)") {
            first = o;
            break;
        }
    ASSERT_TRUE(first);
    const Player record = first->GetComponent<level>()->map;
    tapAt(pixelOf(first));
    EXPECT_TRUE(first->GetComponent<engine::Animator>()->isEnabled());
    d.seconds(0.1f);
    EXPECT_EQ(d.eng->sceneName(), "MapSelect");
    d.seconds(0.1f);
    EXPECT_EQ(d.eng->sceneName(), "PlayScene");
    EXPECT_EQ(MapLoader::MapPlayer, record);
    EXPECT_EQ(record.Level, 100);
    EXPECT_EQ(MapLoader::Mode, 1);
}

// A locked world or level cannot be opened, but a tap on it is answered: it shakes, the locked
// sound plays and a line says what opens it, for a while. Locked buttons show their numbers.
TEST_F(Selection, ALockedWorldOrLevelSaysWhatOpensIt) {
    progress_test::storeProgress([](std::vector<Player>& l) {
        for (int i = 0; i < 103; ++i) l[i].UnLocked = true;  // world 2 open up to its level 4
    });
    auto notice = [&]() -> std::string {
        return Notice::Shown();
    };
    auto shaken = [](engine::GameObject* o) { return o->GetComponent<engine::ClipPlayer>()->played; };
    struct Case {
        int page;            // the world page shown
        const char* tapped;  // a world, or a level button's number on world 2's first page
        const char* line;
    };
    const Case cases[] = {
        {2, "World3", "Win level 99 of Deep Sea to open"},
        {1, "5", "Win level 4 to open"},
        {1, "20", "Win level 19 to open"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tapped);
        Settings::SetInt("WORLD", c.page);
        open("WorldSelect");
        engine::GameObject* target = d.find(c.tapped);
        if (!target) {  // a level: open world 2's levels
            tapAt(pixelOf(d.find("World2")));
            d.frames(2);
            ASSERT_EQ(d.eng->sceneName(), "MapSelect");
            for (auto* o : d.eng->sceneObjects())
                if (o->name == "level1(Clone)" && o->GetComponent<level>()->map.Level == 99 + std::stoi(c.tapped))
                    target = o;
            ASSERT_TRUE(target);
            const auto* number = target->FindChild("number")->GetComponent<engine::TextLabel>();
            EXPECT_EQ(number->text, c.tapped) << "a locked button shows its number";
            EXPECT_LT(number->color.a, 1.0f) << "dimmed";
        }
        const std::string scene = d.eng->sceneName();
        d.takeSounds();
        EXPECT_EQ(notice(), "");
        tapAt(pixelOf(target));
        d.seconds(0.3f);
        EXPECT_EQ(d.eng->sceneName(), scene) << "nothing opens";
        EXPECT_EQ(shaken(target), std::vector<std::string>{"locked_shake"});
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"locked"});
        EXPECT_EQ(notice(), c.line);
        d.seconds(Notice::kSeconds);
        EXPECT_EQ(notice(), "") << "and the line goes";
    }
}

TEST_F(Selection, TheWaysBackWaitZeroPointFifteenAndZeroPointTwoSeconds) {
    struct Case {
        const char* scene;
        const char* button;  // nullptr: the back key
        int frames;          // frames after the press or release in which the scene stays
        const char* before;
    };
    const Case cases[] = {
        {"MapSelect", nullptr, 0, "WorldSelect"},
        {"WorldSelect", nullptr, 0, "HomeScene"},
        {"MapSelect", "btn_back", 12, "WorldSelect"},
        {"WorldSelect", "back", 9, "HomeScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + (c.button ? " button" : " key"));
        open(c.scene);
        if (c.button) {
            auto p = pixelOf(d.find(c.button));
            d.press(p.x, p.y);
            d.frames(1);
            d.release(p.x, p.y);
        } else {
            d.back();
        }
        d.frames(c.frames);
        if (c.button) {
            EXPECT_TRUE(d.find(c.button)->GetComponent<engine::Animator>()->isEnabled());
        }
        EXPECT_EQ(d.eng->sceneName(), c.scene) << "not before its wait";
        d.frames(1);
        EXPECT_EQ(d.eng->sceneName(), c.before);
    }
}

}  // namespace
