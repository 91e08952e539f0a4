// How the window renderer compares a frame with the one on show: whether two draw lists show the
// same picture, and which parts of the output an op list changes.
#include "engine/backends/sdl/FrameOps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using engine::DrawItem;
using engine::DrawList;
using engine::backends::sdl::changedAreas;
using engine::backends::sdl::DrawOp;
using engine::backends::sdl::kChangeTile;
using engine::backends::sdl::sameList;

DrawList aFrame() {
    DrawList f;
    DrawItem jewel;
    jewel.sprite = "jewel_1";
    jewel.center = {1, 2};
    jewel.size = {0.9f, 0.9f};
    f.items.push_back(jewel);
    DrawItem label;
    label.kind = DrawItem::Kind::Text;
    label.text = "Level 7";
    label.size = {0, 0.4f};
    f.items.push_back(label);
    engine::OverlayItem fade;
    fade.w = 480, fade.h = 800;
    fade.color = {0, 0, 0, 0.5f};
    f.overlay.push_back(fade);
    return f;
}

TEST(FrameOps, ListsAreTheSameOnlyWhenEverythingTheyShowIs) {
    EXPECT_TRUE(sameList(aFrame(), aFrame()));
    const struct {
        const char* what;
        std::function<void(DrawList&)> change;
    } changes[] = {
        {"the camera moved", [](DrawList& f) { f.cameraPosition.x += 0.01f; }},
        {"another screen size", [](DrawList& f) { f.screenWidth = 481; }},
        {"another background", [](DrawList& f) { f.clearColor.g = 0.5f; }},
        {"a caption", [](DrawList& f) { f.caption = "60 fps"; }},
        {"a sprite turned", [](DrawList& f) { f.items[0].rotation = 1; }},
        {"a sprite faded", [](DrawList& f) { f.items[0].color.a = 0.99f; }},
        {"another look", [](DrawList& f) { f.items[0].sprite = "jewel_2"; }},
        {"another text", [](DrawList& f) { f.items[1].text = "Level 8"; }},
        {"another alignment", [](DrawList& f) { f.items[1].align = 1; }},
        {"one item more", [](DrawList& f) { f.items.push_back(f.items[0]); }},
        {"the overlay darker", [](DrawList& f) { f.overlay[0].color.a = 0.6f; }},
        {"no overlay", [](DrawList& f) { f.overlay.clear(); }},
    };
    for (const auto& c : changes) {
        DrawList changed = aFrame();
        c.change(changed);
        EXPECT_FALSE(sameList(aFrame(), changed)) << c.what;
    }
}

DrawOp op(std::uint64_t serial, float x, float y, float w = 20, float h = 20) {
    DrawOp o;
    o.serial = serial;
    o.dst = {x, y, w, h};
    return o;
}

long long area(const std::vector<SDL_Rect>& rects) {
    long long n = 0;
    for (const SDL_Rect& r : rects) n += static_cast<long long>(r.w) * r.h;
    return n;
}

bool covers(const std::vector<SDL_Rect>& areas, const SDL_Rect& r, const SDL_Rect& layout) {
    SDL_Rect wanted;
    if (!SDL_IntersectRect(&r, &layout, &wanted)) return true;
    for (int y = wanted.y; y < wanted.y + wanted.h; ++y)
        for (int x = wanted.x; x < wanted.x + wanted.w; ++x) {
            const SDL_Point p{x, y};
            bool in = false;
            for (const SDL_Rect& a : areas) in = in || SDL_PointInRect(&p, &a);
            if (!in) return false;
        }
    return true;
}

const SDL_Rect kLayout{0, 0, 480, 800};

TEST(FrameOps, TheSameOpsInTheSameOrderChangeNothing) {
    const std::vector<DrawOp> shown{op(1, 0, 0, 480, 800), op(2, 100, 100), op(2, 200, 100), op(3, 50, 60)};
    EXPECT_TRUE(changedAreas(shown, shown, kLayout).empty());
    EXPECT_TRUE(changedAreas({}, {}, kLayout).empty());
}

TEST(FrameOps, WhatMovedIsDrawnAgainWhereItWasAndWhereItIs) {
    const std::vector<DrawOp> shown{op(1, 0, 0, 480, 800), op(2, 100, 100), op(3, 300, 500)};
    std::vector<DrawOp> next = shown;
    next[1].dst.x = 104.5f;
    const std::vector<SDL_Rect> areas = changedAreas(shown, next, kLayout);
    ASSERT_FALSE(areas.empty());
    EXPECT_TRUE(covers(areas, shown[1].bounds(), kLayout));
    EXPECT_TRUE(covers(areas, next[1].bounds(), kLayout));
    EXPECT_FALSE(covers(areas, shown[2].bounds(), kLayout));  // the unchanged one far away
    for (const SDL_Rect& a : areas) {  // whole tiles of the layout
        EXPECT_EQ(a.x % kChangeTile, 0);
        EXPECT_EQ(a.y % kChangeTile, 0);
    }
    EXPECT_LE(area(areas), 4 * kChangeTile * kChangeTile * 4);
}

TEST(FrameOps, OpsAreMatchedInOrderSoThatOneTakenOutOrTintedMarksOnlyItself) {
    // The same raster three times (jewels of one colour): the middle one goes, the last is tinted.
    const std::vector<DrawOp> shown{op(5, 0, 0), op(5, 200, 300), op(5, 400, 600)};
    std::vector<DrawOp> next{shown[0], shown[2]};
    next[1].color = {255, 128, 128, 255};
    const std::vector<SDL_Rect> areas = changedAreas(shown, next, kLayout);
    EXPECT_FALSE(covers(areas, shown[0].bounds(), kLayout));
    EXPECT_TRUE(covers(areas, shown[1].bounds(), kLayout));
    EXPECT_TRUE(covers(areas, shown[2].bounds(), kLayout));
    // Two ops swapped in order are drawn again: which is in front changed.
    const std::vector<DrawOp> swapped{shown[1], shown[0], shown[2]};
    EXPECT_FALSE(changedAreas(shown, swapped, kLayout).empty());
}

TEST(FrameOps, ChangedAreasStayInTheLayoutAndNearbyOnesMerge) {
    // A letterboxed layout: what changes on the bars is not drawn.
    const SDL_Rect layout{100, 0, 480, 800};
    const std::vector<DrawOp> shown{op(1, 0, 0, 50, 50)};
    EXPECT_TRUE(changedAreas(shown, {}, layout).empty());
    const std::vector<DrawOp> offEdge{op(2, 560, 780, 60, 60)};
    for (const SDL_Rect& a : changedAreas({}, offEdge, layout)) {
        SDL_Rect inside;
        ASSERT_TRUE(SDL_IntersectRect(&a, &layout, &inside));
        EXPECT_TRUE(SDL_RectEquals(&inside, &a));
    }
    // Two changes a tile apart are drawn as one part, two far apart as two.
    EXPECT_EQ(changedAreas({}, {op(3, 200, 200), op(4, 240, 200)}, layout).size(), 1u);
    EXPECT_EQ(changedAreas({}, {op(3, 120, 20), op(4, 500, 700)}, layout).size(), 2u);
}

// The parts are painted side by side on several threads: no pixel may be in two of them.
TEST(FrameOps, ChangedAreasNeverOverlapAndCoverEveryChange) {
    std::uint32_t seed = 7;
    auto next = [&seed](int n) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
    };
    // Ops of every shape, from a few pixels to a column or a band across the screen.
    auto anyOp = [&next]() {
        const int reach = next(2) ? 90 : 700;
        return op(1 + next(4), float(next(520) - 20), float(next(840) - 20), float(4 + next(reach)), float(4 + next(reach)));
    };
    for (int round = 0; round < 200; ++round) {
        std::vector<DrawOp> shown, ops;
        for (int i = 0, n = 1 + next(12); i < n; ++i) shown.push_back(anyOp());
        for (const DrawOp& o : shown)
            if (next(3)) ops.push_back(o);
        for (int i = 0, n = next(6); i < n; ++i) ops.push_back(anyOp());
        const std::vector<SDL_Rect> areas = changedAreas(shown, ops, kLayout);
        for (std::size_t i = 0; i < areas.size(); ++i)
            for (std::size_t j = i + 1; j < areas.size(); ++j)
                ASSERT_FALSE(SDL_HasIntersection(&areas[i], &areas[j])) << "round " << round << ": parts " << i << " and " << j;
        // Whatever is in one list and not the other lies in the parts.
        for (const DrawOp& o : shown)
            if (std::find(ops.begin(), ops.end(), o) == ops.end()) {
                ASSERT_TRUE(covers(areas, o.bounds(), kLayout)) << round;
            }
    }
    // The case a play showed: a column that a band crosses, the column's two ends merged into one
    // part over the band's.
    const std::vector<SDL_Rect> crossed = changedAreas({}, {op(1, 80, 16, 80, 688), op(2, 80, 560, 208, 80)}, kLayout);
    for (std::size_t i = 0; i < crossed.size(); ++i)
        for (std::size_t j = i + 1; j < crossed.size(); ++j) EXPECT_FALSE(SDL_HasIntersection(&crossed[i], &crossed[j]));
}

TEST(FrameOps, ATurnedOpReachesItsTurnedCorners) {
    DrawOp square = op(1, 100, 100, 40, 40);
    square.angle = 45;
    const SDL_Rect box = square.bounds();
    // Turned about its centre (120, 120): its corners lie 28.3 pixels away, and a pixel of margin.
    EXPECT_LE(box.x, 120 - 29);
    EXPECT_GE(box.x + box.w, 120 + 29);
    EXPECT_LE(box.y, 120 - 29);
    EXPECT_GE(box.y + box.h, 120 + 29);
    EXPECT_LE(box.w, 62);
    // Not turned: the pixels it touches, one more all round.
    const SDL_Rect plain = op(1, 10.5f, 20, 30, 40).bounds();
    EXPECT_EQ(plain.x, 9);
    EXPECT_EQ(plain.y, 19);
    EXPECT_EQ(plain.w, 33);
    EXPECT_EQ(plain.h, 42);
}

}  // namespace
