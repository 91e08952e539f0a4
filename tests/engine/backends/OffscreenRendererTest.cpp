#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "TempDir.h"
#include "engine/SpriteLibrary.h"
#include "engine/backends/Backends.h"
#include "engine/backends/sdl/SpriteTextures.h"
#include "engine/backends/sdl/TextTextures.h"

namespace {

using backend_tests::TempDir;
using engine::Color;
using engine::DrawItem;
using engine::DrawList;
using engine::OverlayItem;
using engine::SpriteLibrary;
using engine::Vec2;
using engine::backends::createOffscreenRenderer;
using engine::backends::RenderConfig;

const char* kRedSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect width="100" height="100" fill="#ff0000"/></svg>)";
const char* kWhiteSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10" viewBox="0 0 10 10">)"
    R"(<rect width="10" height="10" fill="#ffffff"/></svg>)";
// Left half red, right half blue: shows flips and turns.
const char* kSplitSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
    R"(<rect width="50" height="100" fill="#ff0000"/><rect x="50" width="50" height="100" fill="#0000ff"/></svg>)";
const char* kWideSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="200" height="100" viewBox="0 0 200 100">)"
    R"(<rect width="200" height="100" fill="#00ff00"/></svg>)";

std::string gameFont() {
    // This file sits in tests/engine/backends/ of the checkout.
    auto root = std::filesystem::path(__FILE__).parent_path().parent_path().parent_path().parent_path();
    return (root / "Resources" / "Fonts" / "game.ttf").string();
}

struct Rgb {
    int r, g, b;
};
const Rgb kRed{255, 0, 0}, kBlue{0, 0, 255}, kGreen{0, 255, 0}, kBlack{0, 0, 0};

// A PNG read back, with pixel access.
class Image {
public:
    explicit Image(const std::string& path) {
        if (SDL_Surface* loaded = IMG_Load(path.c_str())) {
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Image() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    Rgb at(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch;
        const Uint8* p = row + x * 4;
        return {p[0], p[1], p[2]};
    }
    bool near(int x, int y, Rgb c, int tolerance = 3) const {
        Rgb p = at(x, y);
        return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
    }
    // Pixels in the rectangle brighter than `level` in every channel.
    int brightIn(int x0, int y0, int x1, int y1, int level = 200) const {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(height(), y1); ++y)
            for (int x = std::max(0, x0); x < std::min(width(), x1); ++x) {
                Rgb p = at(x, y);
                n += p.r > level && p.g > level && p.b > level;
            }
        return n;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

std::string describe(Rgb c) {
    return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class OffscreenRenderer : public testing::Test {
protected:
    void SetUp() override {
        library.add("red", {dir.write("red.svg", kRedSvg), {2, 2}});
        library.add("white", {dir.write("white.svg", kWhiteSvg), {1, 1}});
        library.add("split", {dir.write("split.svg", kSplitSvg), {2, 2}});
        library.add("wide", {dir.write("wide.svg", kWideSvg), {2, 1}});
        library.add("no file", {dir.file("missing.svg"), {1, 1}});
        library.add("empty file", {dir.write("empty.svg", ""), {1, 1}});
        library.add("not svg", {dir.write("garbage.svg", "this is no picture"), {1, 1}});
        library.add("not png", {dir.write("garbage.png", "nor is this"), {1, 1}});
    }

    RenderConfig config(float density = 1) const {
        RenderConfig c;
        c.sprites = &library;
        c.fontPath = gameFont();
        c.density = density;
        return c;
    }

    static DrawList blackFrame() {
        DrawList f;
        f.clearColor = {0, 0, 0, 1};
        return f;
    }

    static DrawItem sprite(const std::string& name, Vec2 center, Vec2 size, float rotation = 0,
                           Color color = {1, 1, 1, 1}) {
        DrawItem it;
        it.kind = DrawItem::Kind::Sprite;
        it.sprite = name;
        it.center = center;
        it.size = size;
        it.rotation = rotation;
        it.color = color;
        return it;
    }

    static DrawItem text(const std::string& s, Vec2 anchor, float lineHeight, int align) {
        DrawItem it;
        it.kind = DrawItem::Kind::Text;
        it.text = s;
        it.center = anchor;
        it.size = {0, lineHeight};
        it.align = align;
        return it;
    }

    // Draws the frame and reads the PNG back.
    std::unique_ptr<Image> shoot(const DrawList& frame, float density = 1) {
        auto renderer = createOffscreenRenderer(config(density));
        std::string png = dir.file("shot.png");
        std::filesystem::remove(png);
        EXPECT_TRUE(renderer->screenshot(frame, png));
        auto image = std::make_unique<Image>(png);
        EXPECT_TRUE(image->ok());
        return image;
    }

    TempDir dir;
    SpriteLibrary library;
};

class OffscreenRendererDensity : public OffscreenRenderer, public testing::WithParamInterface<float> {};

TEST_P(OffscreenRendererDensity, DrawsSpritesTextAndOverlayAtTheOutputSize) {
    const float d = GetParam();
    DrawList frame;
    frame.clearColor = {0, 0, 0.5f, 1};
    frame.items.push_back(sprite("red", {0, 0}, {2, 2}));
    frame.items.push_back(text("HELLO", {0, -3}, 0.6f, 0));
    OverlayItem box;
    box.sprite = "white";
    box.x = 10;
    box.y = 10;
    box.w = 60;
    box.h = 40;
    box.color = {0, 1, 0, 1};
    frame.overlay.push_back(box);

    auto image = shoot(frame, d);
    ASSERT_TRUE(image->ok());
    auto px = [d](float reference) { return static_cast<int>(reference * d); };
    EXPECT_EQ(image->width(), px(480));
    EXPECT_EQ(image->height(), px(800));
    // The 2 x 2 unit sprite covers 160 x 160 reference pixels around the centre.
    EXPECT_TRUE(image->near(px(240), px(400), kRed)) << describe(image->at(px(240), px(400)));
    EXPECT_TRUE(image->near(px(240 - 76), px(400 - 76), kRed));
    EXPECT_TRUE(image->near(px(240 - 84), px(400), {0, 0, 128}));
    EXPECT_TRUE(image->near(px(40), px(30), kGreen)) << describe(image->at(px(40), px(30)));
    EXPECT_TRUE(image->near(px(80), px(30), {0, 0, 128}));
    // The label sits 3 units (240 px) below the centre, one line (48 px) tall.
    EXPECT_GT(image->brightIn(px(140), px(616), px(340), px(664)), px(100));
    EXPECT_EQ(image->brightIn(0, px(560), px(480), px(600)), 0);
}

INSTANTIATE_TEST_SUITE_P(Densities, OffscreenRendererDensity, testing::Values(1.0f, 1.5f, 2.0f),
                         [](const auto& test) { return "x" + std::to_string(static_cast<int>(test.param * 10)); });

TEST_F(OffscreenRenderer, PlacesSpritesThroughTheCamera) {
    struct Case {
        const char* what;
        Vec2 camera;
        float orthographicSize;
        Vec2 center;
        int insideX, insideY;    // reference pixels that must be red
        int outsideX, outsideY;  // and one just outside the sprite
    } cases[] = {
        {"up and right", {0, 0}, 5, {2, 3}, 400 - 75, 160 + 75, 400 - 85, 160},
        {"camera follows", {1, 1}, 5, {1, 1}, 240, 400, 240 + 85, 400},
        {"wider view", {0, 0}, 10, {0, 0}, 240 + 36, 400, 240 + 44, 400},
    };
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        frame.cameraPosition = c.camera;
        frame.orthographicSize = c.orthographicSize;
        frame.items.push_back(sprite("red", c.center, {2, 2}));
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        EXPECT_TRUE(image->near(c.insideX, c.insideY, kRed)) << c.what;
        EXPECT_TRUE(image->near(c.outsideX, c.outsideY, kBlack)) << c.what;
    }
}

TEST_F(OffscreenRenderer, FlipsAndTurnsLikeTheWorld) {
    // Samples 40 px left, right, above and below the centre of a 160 px split sprite.
    struct Case {
        const char* what;
        Vec2 size;
        float rotation;
        Rgb left, right, above, below;
    } cases[] = {
        {"as drawn", {2, 2}, 0, kRed, kBlue, kBlack, kBlack},
        {"mirrored", {-2, 2}, 0, kBlue, kRed, kBlack, kBlack},
        {"upside down", {2, -2}, 0, kRed, kBlue, kBlack, kBlack},
        {"quarter turn counter-clockwise", {2, 2}, 90, kBlack, kBlack, kBlue, kRed},
        {"quarter turn clockwise", {2, 2}, -90, kBlack, kBlack, kRed, kBlue},
        {"mirrored and turned", {-2, 2}, 90, kBlack, kBlack, kRed, kBlue},
    };
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        frame.items.push_back(sprite("split", {0, 0}, c.size, c.rotation));
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        auto check = [&](const char* where, int x, int y, Rgb expected) {
            if (expected.r == 0 && expected.g == 0 && expected.b == 0) return;  // the other axis: either half
            EXPECT_TRUE(image->near(x, y, expected))
                << c.what << ", " << where << ": got " << describe(image->at(x, y)) << ", wanted " << describe(expected);
        };
        check("left", 200, 400, c.left);
        check("right", 280, 400, c.right);
        check("above", 240, 360, c.above);
        check("below", 240, 440, c.below);
    }
}

// A screenshot waits for every raster its frame needs at its own size (turned copies too), however
// slowly the workers make them: taken again and again on a busy machine, it is the same picture.
TEST_F(OffscreenRenderer, ScreenshotsAreWholeAndAlikeWhileTheMachineIsBusy) {
    DrawList frame = blackFrame();
    const char* names[] = {"split", "red", "wide"};
    for (int i = 0; i < 24; ++i) {
        const float size = 0.5f + 0.04f * static_cast<float>(i);  // one file at many sizes
        frame.items.push_back(sprite(names[i % 3], {-2.5f + static_cast<float>(i % 6), -3.75f + 1.5f * static_cast<float>(i / 6)},
                                     {size, size}, i % 2 ? 17.0f * static_cast<float>(i) : 0));
    }
    auto bytes = [&] {
        std::ifstream in(dir.file("shot.png"), std::ios::binary);
        std::ostringstream data;
        data << in.rdbuf();
        return data.str();
    };
    auto first = shoot(frame);
    for (const DrawItem& item : frame.items) {  // every sprite is there
        const int x = static_cast<int>(240 + item.center.x * 80), y = static_cast<int>(400 - item.center.y * 80);
        EXPECT_GT(first->at(x, y).r + first->at(x, y).g + first->at(x, y).b, 100) << item.sprite << " at " << x << ", " << y;
    }
    const std::string expected = bytes();
    std::atomic<bool> stop{false};
    std::vector<std::thread> busy;
    for (unsigned i = 0; i < std::max(2u, std::thread::hardware_concurrency()); ++i)
        busy.emplace_back([&stop] {
            while (!stop.load(std::memory_order_relaxed)) {
            }
        });
    std::vector<std::string> shots;
    for (int i = 0; i < 4; ++i) {
        shoot(frame);
        shots.push_back(bytes());
    }
    stop = true;
    for (auto& t : busy) t.join();
    for (std::size_t i = 0; i < shots.size(); ++i) EXPECT_TRUE(shots[i] == expected) << "screenshot " << i << " differs";
}

TEST_F(OffscreenRenderer, TintsAndFadesWithTheItemColour) {
    DrawList frame = blackFrame();
    frame.items.push_back(sprite("white", {-2, 0}, {1, 1}, 0, {0, 1, 0, 1}));
    frame.items.push_back(sprite("white", {2, 0}, {1, 1}, 0, {1, 1, 1, 0.5f}));
    frame.items.push_back(sprite("red", {0, 3}, {1, 1}, 0, {1, 1, 1, 0}));  // invisible
    OverlayItem veil;  // an overlay with no sprite is a plain rectangle
    veil.x = 0;
    veil.y = 700;
    veil.w = 480;
    veil.h = 100;
    veil.color = {1, 1, 1, 0.5f};
    frame.overlay.push_back(veil);
    auto image = shoot(frame);
    ASSERT_TRUE(image->ok());
    EXPECT_TRUE(image->near(240 - 160, 400, kGreen)) << describe(image->at(80, 400));
    EXPECT_TRUE(image->near(240 + 160, 400, {128, 128, 128}, 4)) << describe(image->at(400, 400));
    EXPECT_TRUE(image->near(240, 400 - 240, kBlack));
    EXPECT_TRUE(image->near(240, 750, {128, 128, 128}, 4)) << describe(image->at(240, 750));
}

TEST_F(OffscreenRenderer, DrawsBitmapSpritesStretched) {
    // A 4 x 4 PNG: top half green, bottom half blue.
    SDL_Surface* png = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(png, nullptr);
    SDL_Rect top{0, 0, 4, 2}, bottom{0, 2, 4, 2};
    SDL_FillRect(png, &top, SDL_MapRGBA(png->format, 0, 255, 0, 255));
    SDL_FillRect(png, &bottom, SDL_MapRGBA(png->format, 0, 0, 255, 255));
    ASSERT_EQ(IMG_SavePNG(png, dir.file("bitmap.png").c_str()), 0);
    SDL_FreeSurface(png);
    library.add("bitmap", {dir.file("bitmap.png"), {2, 2}});

    DrawList frame = blackFrame();
    frame.items.push_back(sprite("bitmap", {0, 0}, {2, 2}));
    auto image = shoot(frame);
    ASSERT_TRUE(image->ok());
    EXPECT_TRUE(image->near(240, 340, kGreen)) << describe(image->at(240, 340));
    EXPECT_TRUE(image->near(240, 460, kBlue)) << describe(image->at(240, 460));
    EXPECT_TRUE(image->near(240, 500, kBlack));
}

TEST_F(OffscreenRenderer, AlignsTextOnItsAnchor) {
    struct Case {
        int align;
        bool leftOfAnchor, rightOfAnchor;
    } cases[] = {{-1, false, true}, {0, true, true}, {1, true, false}};
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        frame.items.push_back(text("MMMM", {0, 0}, 0.8f, c.align));
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        // One line of 64 px centred on y = 400; a margin of 3 px around the anchor for antialiasing.
        int left = image->brightIn(0, 368, 237, 432);
        int right = image->brightIn(243, 368, 480, 432);
        EXPECT_EQ(left > 0, c.leftOfAnchor) << "align " << c.align << ": " << left << " bright pixels on the left";
        EXPECT_EQ(right > 0, c.rightOfAnchor) << "align " << c.align << ": " << right << " bright pixels on the right";
        EXPECT_EQ(image->brightIn(0, 0, 480, 360) + image->brightIn(0, 440, 480, 800), 0) << "align " << c.align;
    }
}

TEST_F(OffscreenRenderer, TextWiderThanItsRoomIsDrawnSmallerToFitIt) {
    // Ten Ms of 64 px are far wider than two units (160 px); with that room they are drawn within it,
    // on the same anchor; a room wider than the text changes nothing.
    struct Case {
        float room;
        int align;
        float anchorX;
        int from, to;  // reference x range the text must keep inside (3 px for antialiasing)
        bool spills;
    } cases[] = {{0, 0, 0, 157, 323, true},  {2, 0, 0, 157, 323, false}, {2, -1, -2, 77, 243, false},
                 {2, 1, 2, 237, 403, false}, {9, 0, 0, 157, 323, true}};
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        DrawItem line = text("MMMMMMMMMM", {c.anchorX, 0}, 0.8f, c.align);
        line.room = c.room;
        frame.items.push_back(line);
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        const int inside = image->brightIn(c.from, 350, c.to, 450);
        const int outside = image->brightIn(0, 0, c.from, 800) + image->brightIn(c.to, 0, 480, 800);
        EXPECT_GT(inside, 100) << "room " << c.room << ", align " << c.align;
        EXPECT_EQ(outside > 0, c.spills) << "room " << c.room << ", align " << c.align << ": " << outside
                                         << " bright pixels outside";
    }
}

TEST_F(OffscreenRenderer, LinesOfALabelFollowItsAlignment) {
    // A short line over a long one: the short one hugs the anchor's side.
    struct Case {
        int align;
        float anchorX;
        int nearFrom, nearTo;  // reference x range where the short line must be
        int farFrom, farTo;    // and where it must not be
    } cases[] = {{-1, -2, 80, 130, 200, 480}, {1, 2, 350, 400, 0, 280}};
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        frame.items.push_back(text("M\nMMMMMM", {c.anchorX, 0}, 0.5f, c.align));
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        EXPECT_GT(image->brightIn(c.nearFrom, 365, c.nearTo, 395), 0) << "align " << c.align;
        EXPECT_EQ(image->brightIn(c.farFrom, 365, c.farTo, 395), 0) << "align " << c.align;
        EXPECT_GT(image->brightIn(0, 405, 480, 435), 200) << "align " << c.align << ": no second line";
    }
}

TEST_F(OffscreenRenderer, TurnsTextAboutItsAnchor) {
    // A quarter turn counter-clockwise stands a line on its anchor: a left-aligned one rises from
    // it, a right-aligned one hangs below it, a centred one is centred on it.
    struct Case {
        int align;
        bool above, below;
    } cases[] = {{-1, true, false}, {1, false, true}, {0, true, true}};
    for (const auto& c : cases) {
        DrawList frame = blackFrame();
        DrawItem line = text("MMMM", {0, 0}, 0.5f, c.align);  // 40 px tall, centred on x = 240
        line.rotation = 90;
        frame.items.push_back(line);
        auto image = shoot(frame);
        ASSERT_TRUE(image->ok());
        const int above = image->brightIn(210, 0, 270, 397), below = image->brightIn(210, 403, 270, 800);
        EXPECT_EQ(above > 0, c.above) << "align " << c.align << ": " << above << " bright pixels above";
        EXPECT_EQ(below > 0, c.below) << "align " << c.align << ": " << below << " bright pixels below";
        EXPECT_EQ(image->brightIn(0, 0, 210, 800) + image->brightIn(270, 0, 480, 800), 0) << "align " << c.align;
    }
}

// A frame with much to draw is painted in strips of rows side by side: every row is painted, each
// copy across the strips' edges.
TEST_F(OffscreenRenderer, LargeFramesAreWholeInEveryRow) {
    DrawList frame = blackFrame();
    frame.items.push_back(sprite("split", {0, 0}, {6, 10}));  // the whole screen
    frame.items.push_back(sprite("split", {0, 0}, {5, 9}, 180));
    frame.items.push_back(sprite("white", {0.01f, 0}, {5.5f, 9.5f}, 0, {1, 1, 1, 0.5f}));  // off the pixel grid
    OverlayItem veil;
    veil.w = 480;
    veil.h = 800;
    veil.color = {0, 0, 0, 0.5f};
    frame.overlay.push_back(veil);
    auto image = shoot(frame);
    ASSERT_TRUE(image->ok());
    // At the sides the whole one under the veil; within, the turned one (its halves swapped) under
    // the white and the veil.
    const struct {
        int x, fromRow, toRow;
        Rgb colour;
    } samples[] = {{10, 0, 800, {128, 0, 0}}, {470, 0, 800, {0, 0, 128}}, {100, 45, 755, {64, 64, 128}},
                   {380, 45, 755, {128, 64, 64}}};
    for (const auto& s : samples)
        for (int y = s.fromRow; y < s.toRow; ++y)
            ASSERT_TRUE(image->near(s.x, y, s.colour, 4)) << s.x << ", " << y << ": " << describe(image->at(s.x, y));
}

// A full-screen backdrop hides what is under it only where it is solid: beside its see-through
// column and under its see-through top rows the sprite below still shows.
TEST_F(OffscreenRenderer, WhatIsUnderABackdropShowsWhereTheBackdropIsSeeThrough) {
    library.add("backdrop", {dir.write("backdrop.svg",
                                       R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="100" viewBox="0 0 100 100">)"
                                       R"(<rect y="10" width="90" height="90" fill="#ff0000"/>)"
                                       R"(<rect width="100" height="10" fill="#0000ff" fill-opacity="0.5"/>)"
                                       R"(<rect x="90" y="10" width="10" height="90" fill="#0000ff" fill-opacity="0.5"/></svg>)"),
                             {2, 2}});
    DrawList frame = blackFrame();
    frame.items.push_back(sprite("wide", {0, 0}, {6, 10}));  // green all over, under the backdrop
    frame.items.push_back(sprite("split", {0, 0}, {6, 10}, 180));  // blue and red, under it too
    frame.items.push_back(sprite("backdrop", {0, 0}, {6, 10}));
    auto image = shoot(frame);
    ASSERT_TRUE(image->ok());
    // Solid red within; half blue over the turned split (red on the right, blue on the left) beside
    // it and above it.
    const struct {
        int x, fromRow, toRow;
        Rgb colour;
    } samples[] = {{200, 90, 800, kRed}, {460, 90, 800, {128, 0, 128}}, {100, 0, 70, {0, 0, 255}}, {300, 0, 70, {128, 0, 128}}};
    for (const auto& s : samples)
        for (int y = s.fromRow; y < s.toRow; ++y)
            ASSERT_TRUE(image->near(s.x, y, s.colour, 4)) << s.x << ", " << y << ": " << describe(image->at(s.x, y));
}

TEST_F(OffscreenRenderer, SkipsSpritesItCannotDrawAndSaysSoOnce) {
    DrawList frame = blackFrame();
    frame.items.push_back(sprite("not in the library", {-1.5f, 2}, {1, 1}));
    frame.items.push_back(sprite("no file", {1.5f, 2}, {1, 1}));
    frame.items.push_back(sprite("not svg", {-1.5f, -2}, {1, 1}));
    frame.items.push_back(sprite("not png", {1.5f, -2}, {1, 1}));
    frame.items.push_back(sprite("empty file", {0, 3}, {1, 1}));
    frame.items.push_back(sprite("red", {0, 0}, {1, 1}));
    OverlayItem missing;
    missing.sprite = "not in the library";
    missing.w = missing.h = 100;
    frame.overlay.push_back(missing);

    auto renderer = createOffscreenRenderer(config());
    testing::internal::CaptureStderr();
    renderer->present(frame);
    EXPECT_TRUE(renderer->screenshot(frame, dir.file("missing.png")));
    std::string log = testing::internal::GetCapturedStderr();

    for (const char* name : {"\"not in the library\"", "\"no file\"", "\"not svg\"", "\"not png\"", "\"empty file\""}) {
        std::size_t first = log.find(name);
        EXPECT_NE(first, std::string::npos) << name << " is not in the log:\n" << log;
        EXPECT_EQ(log.find(name, first + 1), std::string::npos) << name << " is logged more than once:\n" << log;
    }
    // A file that is not there and one with nothing in it say which.
    EXPECT_NE(log.find("missing.svg): the file is missing; it is not drawn"), std::string::npos) << log;
    EXPECT_NE(log.find("empty.svg): the file is empty; it is not drawn"), std::string::npos) << log;
    Image image(dir.file("missing.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_TRUE(image.near(240, 400, kRed));
    for (auto [x, y] : {std::pair{120, 240}, {360, 240}, {120, 560}, {360, 560}, {50, 50}})
        EXPECT_TRUE(image.near(x, y, kBlack)) << x << ", " << y;
}

TEST_F(OffscreenRenderer, ScreenshotToAnUnwritablePathFails) {
    auto renderer = createOffscreenRenderer(config());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer->screenshot(blackFrame(), dir.file("no/such/folder/shot.png")));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("shot.png"), std::string::npos);
}

TEST_F(OffscreenRenderer, AScreenshotWhoseSurfaceCannotBeMadeFailsOnceWithAMessage) {
    // Rows too long for SDL to count their bytes: it refuses the surface without asking for memory.
    RenderConfig huge = config();
    huge.outputWidth = 1 << 30;
    huge.outputHeight = 1;
    DrawList frame = blackFrame();
    auto renderer = createOffscreenRenderer(huge);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(renderer->screenshot(frame, dir.file("shot.png")));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("screenshot " + dir.file("shot.png") + ": no offscreen surface"), std::string::npos) << said;
    EXPECT_EQ(said.find("cannot make"), std::string::npos) << "no second surface is tried: " << said;
    EXPECT_FALSE(std::filesystem::exists(dir.file("shot.png")));
}

TEST_F(OffscreenRenderer, FallsBackToTheSystemFontWhenTheGivenOneDoesNotOpen) {
    RenderConfig c = config();
    c.fontPath = dir.write("bad.ttf", "not a font");
    auto renderer = createOffscreenRenderer(c);
    DrawList frame = blackFrame();
    frame.items.push_back(text("MMMM", {0, 0}, 0.8f, 0));
    testing::internal::CaptureStderr();
    ASSERT_TRUE(renderer->screenshot(frame, dir.file("fallback.png")));
    testing::internal::GetCapturedStderr();
    Image image(dir.file("fallback.png"));
    ASSERT_TRUE(image.ok());
    EXPECT_GT(image.brightIn(0, 368, 480, 432), 100);
}

// Vector art is rasterised at the size it is drawn at (so it is sharp on dense screens), in steps.
class SpriteRasters : public OffscreenRenderer {
protected:
    void SetUp() override {
        OffscreenRenderer::SetUp();
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_NE(renderer_, nullptr);
    }
    void TearDown() override {
        textures_.reset();
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    engine::backends::sdl::SpriteTextures& textures() {
        if (!textures_) textures_ = std::make_unique<engine::backends::sdl::SpriteTextures>(renderer_, &library);
        return *textures_;
    }
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<engine::backends::sdl::SpriteTextures> textures_;
};

// Labels at many sizes in turn (and back again, from glyphs kept from before) come out pixel for
// pixel as a font opened afresh draws them.
TEST_F(SpriteRasters, TextAtManySizesInTurnIsDrawnAsAFreshFontDrawsIt) {
    using engine::backends::sdl::TextTextures;
    const float lines[] = {20, 48, 31, 20, 64, 12, 31, 90, 48, 20, 12, 64};
    TextTextures texts(renderer_, gameFont());
    for (std::size_t i = 0; i < std::size(lines); ++i) {
        const std::string label = "Score " + std::to_string(1000 + 37 * i);
        const TextTextures::Text* drawn = texts.get(label, lines[i], 0, i + 1);
        TextTextures fresh(renderer_, gameFont());
        const TextTextures::Text* expected = fresh.get(label, lines[i], 0, 1);
        ASSERT_TRUE(drawn && expected && drawn->pixels && expected->pixels) << label;
        ASSERT_EQ(drawn->width, expected->width) << label << " at " << lines[i] << " px";
        ASSERT_EQ(drawn->height, expected->height) << label << " at " << lines[i] << " px";
        EXPECT_EQ(drawn->lineHeight, expected->lineHeight) << label << " at " << lines[i] << " px";
        bool same = true;
        for (int y = 0; y < drawn->height && same; ++y)
            same = std::equal(drawn->pixels + y * drawn->pitch, drawn->pixels + y * drawn->pitch + drawn->width,
                              expected->pixels + y * expected->pitch);
        EXPECT_TRUE(same) << label << " at " << lines[i] << " px";
    }
}

TEST_F(SpriteRasters, CoverTheDrawnSizeWithoutMuchToSpare) {
    struct Case {
        const char* sprite;
        float width, height;
    } cases[] = {
        {"red", 64, 64}, {"red", 161, 161}, {"red", 320, 320}, {"red", 400, 20},
        {"red", 20, 400}, {"wide", 200, 100}, {"wide", 90, 100}, {"red", 3000, 3000},
    };
    for (const auto& c : cases) {
        SDL_Texture* t = textures().get(c.sprite, c.width, c.height, 1);
        ASSERT_NE(t, nullptr) << c.sprite;
        int w = 0, h = 0;
        SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
        EXPECT_GE(w, c.width) << c.sprite << " " << c.width << " x " << c.height;
        EXPECT_GE(h, c.height) << c.sprite << " " << c.width << " x " << c.height;
        float needed = std::max(c.width, c.height * (std::string(c.sprite) == "wide" ? 2.0f : 1.0f));
        EXPECT_LE(w, needed * 1.09f + 8) << c.sprite << " " << c.width << " x " << c.height;
    }
}

TEST_F(SpriteRasters, AnimatedSizesShareAFewRastersAndOldOnesAreFreed) {
    // A sprite growing from 100 to 110 px over 40 frames.
    for (int frame = 0; frame <= 40; ++frame) {
        float size = 100 + static_cast<float>(frame) * 0.25f;
        ASSERT_NE(textures().get("red", size, size, frame), nullptr);
    }
    EXPECT_LE(textures().rasterCount(), 3u);
    textures().get("white", 50, 50, 100);
    textures().evictUnusedSince(100);
    EXPECT_EQ(textures().rasterCount(), 1u);
    EXPECT_NE(textures().get("red", 100, 100, 101), nullptr);  // made again on demand
}

// A sprite growing a little every frame is drawn from the rasters there are, and only a size that
// stays for a few frames gets one of its own. The rasters made ahead stay when unused, so that an
// effect first shown late still has one to stand in.
TEST_F(SpriteRasters, OnlySizesThatStayAreMadeAndThoseMadeAheadAreKept) {
    using engine::backends::sdl::SpriteTextures;
    testing::internal::CaptureStderr();  // the library's broken sprites are reported
    textures().prewarm(20);              // "split" (not flat, so it needs its raster) at 40 x 40
    textures().finishAll();
    testing::internal::GetCapturedStderr();
    const std::uint64_t made = textures().rasterised();

    std::uint64_t frame = 1;
    for (int size = 50; size < 60; ++size, ++frame) {
        SpriteTextures::Texture t = textures().exact("split", size, size, frame);
        EXPECT_TRUE(t.texture && t.standIn) << size;
        textures().finishAll();
    }
    EXPECT_EQ(textures().rasterised(), made) << "a size shown for one frame was rasterised";
    // Effects at different stages of one animation meet the same size for a frame or two.
    for (std::uint64_t i = 0; i + 1 < SpriteTextures::kSteadyFrames; ++i, ++frame) {
        textures().exact("split", 60, 60, frame);
        textures().finishAll();
    }
    EXPECT_EQ(textures().rasterised(), made) << "a size shown for a few frames was rasterised";

    for (std::uint64_t i = 0; i < SpriteTextures::kSteadyFrames; ++i, ++frame) {
        textures().exact("split", 70, 70, frame);
        textures().finishAll();
    }
    SpriteTextures::Texture steady = textures().exact("split", 70, 70, frame);
    EXPECT_FALSE(steady.standIn);
    EXPECT_EQ(steady.width, 70);

    const std::size_t before = textures().rasterCount();
    textures().evictUnusedSince(frame + 1000);
    EXPECT_LT(textures().rasterCount(), before);  // the 70 px one is gone
    SpriteTextures::Texture ahead = textures().exact("split", 40, 40, frame + 1001);
    EXPECT_TRUE(ahead.texture && !ahead.pending && !ahead.standIn);
    EXPECT_EQ(ahead.width, 40);
}

// A large raster is made in bands of rows by several workers: every band lands in its place.
TEST_F(SpriteRasters, ALargeRasterMadeInBandsIsWhole) {
    using engine::backends::sdl::SpriteTextures;
    textures().makeEverySize(true);
    textures().exact("split", 400, 600, 1);  // red on the left, blue on the right
    textures().finishAll();
    SpriteTextures::Texture t = textures().exact("split", 400, 600, 2);
    ASSERT_TRUE(t.texture && t.pixels && t.runs && !t.standIn);
    ASSERT_EQ(t.width, 400);
    ASSERT_EQ(t.height, 600);
    for (int y = 0; y < 600; y += 7) {
        EXPECT_EQ(t.pixels[y * t.pitch + 5], 0xffff0000u) << "row " << y;
        EXPECT_EQ(t.pixels[y * t.pitch + 395], 0xff0000ffu) << "row " << y;
    }
}

// A raster made ahead is held packed until it is first drawn, and then draws exactly as one made
// at that size when asked for.
TEST_F(SpriteRasters, ARasterMadeAheadIsPackedUntilDrawnAndDrawsAsOneMadeThen) {
    using engine::backends::sdl::SpriteTextures;
    testing::internal::CaptureStderr();
    textures().prewarm(20);  // "split" at 40 x 40, "wide" at 40 x 20, ...
    textures().finishAll();
    testing::internal::GetCapturedStderr();
    EXPECT_LT(textures().bytes(), 40u * 40 * 4) << "the rasters made ahead take as much memory as their pixels";

    SpriteTextures::Texture ahead = textures().exact("split", 40, 40, 1);
    ASSERT_TRUE(ahead.texture && ahead.pixels && ahead.runs);
    EXPECT_FALSE(ahead.pending || ahead.standIn);
    EXPECT_GE(textures().bytes(), 40u * 40 * 4);

    SpriteTextures fresh(renderer_, &library);
    fresh.makeEverySize(true);
    fresh.exact("split", 40, 40, 1);
    fresh.finishAll();
    SpriteTextures::Texture made = fresh.exact("split", 40, 40, 2);
    ASSERT_TRUE(made.texture && made.pixels && made.runs);
    ASSERT_EQ(made.width, ahead.width);
    ASSERT_EQ(made.height, ahead.height);
    for (int y = 0; y < made.height; ++y)
        for (int x = 0; x < made.width; ++x)
            ASSERT_EQ(ahead.pixels[y * ahead.pitch + x], made.pixels[y * made.pitch + x]) << x << ", " << y;
    EXPECT_EQ(ahead.runs->rowStart, made.runs->rowStart);
    ASSERT_EQ(ahead.runs->runs.size(), made.runs->runs.size());
    for (std::size_t i = 0; i < made.runs->runs.size(); ++i) {
        const auto &a = ahead.runs->runs[i], &b = made.runs->runs[i];
        EXPECT_TRUE(a.from == b.from && a.to == b.to && a.solid == b.solid) << i;
    }
}

// Numbered looks of one thing follow one another: once one made ahead is drawn, the workers unpack
// the others, and those not drawn for a while go back to their packed pixels alone.
TEST_F(SpriteRasters, DrawingOneNumberedLookUnpacksTheOthersAndUnusedOnesArePackedAgain) {
    using engine::backends::sdl::SpriteTextures;
    library.add("count_1", {dir.write("count_1.svg", kSplitSvg), {2, 2}});
    library.add("count_2", {dir.write("count_2.svg", kSplitSvg), {2, 2}});
    testing::internal::CaptureStderr();
    textures().prewarm(20);
    textures().finishAll();
    testing::internal::GetCapturedStderr();
    textures().evictUnusedSince(1);  // the flat ones, drawn without a raster
    const std::size_t packed = textures().bytes();
    constexpr std::size_t kWhole = 40 * 40 * 4;

    SpriteTextures::Texture first = textures().exact("count_1", 40, 40, 2);
    ASSERT_TRUE(first.texture && first.pixels && first.runs);
    textures().finishAll();
    const std::size_t both = textures().bytes();
    EXPECT_GE(both, packed + 2 * kWhole) << "the other look was not unpacked ahead";
    SpriteTextures::Texture second = textures().exact("count_2", 40, 40, 3);
    ASSERT_TRUE(second.texture && second.pixels && second.runs);
    EXPECT_FALSE(second.pending || second.standIn);
    EXPECT_EQ(textures().bytes(), both) << "the other look was unpacked only when drawn";
    auto same = [](const SpriteTextures::Texture& a, const SpriteTextures::Texture& b) {
        if (a.width != b.width || a.height != b.height) return false;
        for (int y = 0; y < a.height; ++y)
            if (!std::equal(a.pixels + y * a.pitch, a.pixels + y * a.pitch + a.width, b.pixels + y * b.pitch)) return false;
        return true;
    };
    EXPECT_TRUE(same(first, second));  // the same art, unpacked here and by a worker

    textures().evictUnusedSince(1000);
    EXPECT_EQ(textures().bytes(), packed);
    SpriteTextures::Texture again = textures().exact("count_2", 40, 40, 1001);
    ASSERT_TRUE(again.texture && again.pixels && !again.pending && !again.standIn);
    SpriteTextures fresh(renderer_, &library);
    fresh.makeEverySize(true);
    fresh.exact("count_2", 40, 40, 1);
    fresh.finishAll();
    EXPECT_TRUE(same(again, fresh.exact("count_2", 40, 40, 2)));
}

// Art of extreme proportions must not make a raster larger than the renderer can hold, nor be
// tried again every frame when it cannot be drawn.
TEST_F(SpriteRasters, ExtremeProportionsAreCappedAndAFailureIsTriedOnce) {
    library.add("needle", {dir.write("needle.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="1" height="100000">)"
                                                   R"(<rect width="1" height="100000" fill="#f00"/></svg>)"),
                           {1, 1}});
    testing::internal::CaptureStderr();
    for (int frame = 1; frame <= 5; ++frame) {
        for (SDL_Texture* t : {textures().get("needle", 80, 80, frame), textures().exact("needle", 80, 80, frame).texture}) {
            int w = 0, h = 0;
            if (t) SDL_QueryTexture(t, nullptr, nullptr, &w, &h);
            EXPECT_LE(w, 4096);
            EXPECT_LE(h, 4096);
        }
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_LE(textures().rasterised(), 3u) << "a sprite that cannot be drawn is rasterised again and again";
    std::size_t first = log.find("\"needle\"");
    if (first != std::string::npos) {
        EXPECT_EQ(log.find("\"needle\"", first + 1), std::string::npos) << log;
    }
    EXPECT_NE(textures().get("red", 64, 64, 6), nullptr);
}

}  // namespace
