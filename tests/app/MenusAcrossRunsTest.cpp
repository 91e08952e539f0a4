// What the player set in the menus is there for the next run: a second process with the same data
// folder opens the world and level pages where the player left them, with the music and sound
// switches as set.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/backends/Backends.h"
#include "engine/backends/TempDir.h"
#include "input/TouchTestBoard.h"
#include "support/Lodestar.h"

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

// A swipe to the next page, held below the strip's buttons.
void swipeLeft(PlayDriver& d) {
    d.press(300, 700);
    d.frames(1);
    d.eng->input.pointer = {240, 700, 0};
    d.frames(2);
    d.release(240, 700);
    d.seconds(1);
}

void tap(PlayDriver& d, const char* name) {
    auto p = t7::pixelOf(d.find(name));
    d.press(p.x, p.y);
    d.frames(3);
    d.release(p.x, p.y);
    d.frames(2);
}

const nlohmann::json* object(const nlohmann::json& dump, const std::string& name) {
    for (auto& o : dump["objects"])
        if (o["name"] == name) return &o;
    return nullptr;
}

TEST(MenusAcrossRuns, ASecondRunOpensThePagesAndSwitchesAsThePlayerLeftThem) {
    backend_tests::TempDir dir;
    {
        // The first run: sound and music off, the second world's page, the third page of the first
        // world's levels.
        t7::resetPlayStatics();
        PlayDriver d;
        d.eng->setSettings(engine::backends::openSettings(dir.file("data")));
        d.loadScene("HomeScene");
        d.seconds(1);
        tap(d, "sound");
        tap(d, "music");
        tap(d, "Arcade");
        d.frames(2);
        ASSERT_EQ(d.eng->sceneName(), "WorldSelect");
        swipeLeft(d);
        d.loadScene("MapSelect");
        d.frames(1);
        swipeLeft(d);
        swipeLeft(d);
    }
    auto run = [&](const char* scene) {
        auto r = lodestar(std::string("--headless --frames 3 --scene ") + scene + " --data-dir " + dir.file("data") +
                          " --dump-state " + dir.file("dump.json"));
        EXPECT_EQ(r.status, 0) << r.output;
        return nlohmann::json::parse(readFile(dir.file("dump.json")));
    };
    auto worlds = run("WorldSelect");
    EXPECT_EQ(worlds["statics"]["WorldTouch.WorldIndex"], 1);
    EXPECT_FLOAT_EQ((*object(worlds, "WorldStrip"))["pos"][0].get<float>(), -5);
    EXPECT_EQ((*object(worlds, "dot2"))["sprite"], "page_dot_current");
    EXPECT_EQ((*object(worlds, "name"))["text"], "Deep Sea");

    auto levels = run("MapSelect");
    EXPECT_EQ(levels["statics"]["SelectMapTouch.GroupIndex"], 2);
    EXPECT_FLOAT_EQ((*object(levels, "GroupStrip"))["pos"][0].get<float>(), -11);
    EXPECT_EQ((*object(levels, "dot3"))["sprite"], "page_dot_current");

    auto home = run("HomeScene");
    EXPECT_EQ(home["statics"]["Music.muted"], true);
    EXPECT_EQ(home["statics"]["Sound.isSound"], false);
    EXPECT_EQ((*object(home, "music"))["sprite"], "btn_music_off");
    EXPECT_EQ((*object(home, "sound"))["sprite"], "btn_sound_off");
}

}  // namespace
