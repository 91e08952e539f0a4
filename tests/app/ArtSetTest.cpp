// The shipped art: every sprite of the manifest exists, is readable and draws something, and the
// animation data is complete.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "engine/AnimationLibrary.h"
#include "engine/Engine.h"
#include "engine/SpriteLibrary.h"
#include "engine/backends/Backends.h"

namespace fs = std::filesystem;

namespace {

// How much of a frame differs from the clear colour.
double coverage(const std::string& png, const engine::Color& clear) {
    // An image that cannot be read gives -1, which lies below any real share (0 to 1), so the
    // caller's lower bound fails for it just as it does for an empty picture.
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return -1;
    // RGBA32 fixes the order of the bytes in memory as red, green, blue, alpha on any machine, so
    // p[0], p[1] and p[2] below mean the same whatever pixel format the PNG was loaded in.
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    int differing = 0;
    auto* px = static_cast<Uint8*>(s->pixels);
    for (int y = 0; y < s->h; ++y)
        for (int x = 0; x < s->w; ++x) {
            // Rows are stepped by pitch, which counts bytes and may be more than w * 4 when rows
            // are padded.
            Uint8* p = px + y * s->pitch + x * 4;
            // One channel off by more than 8 of 255 is enough to count a pixel, so small rounding
            // in drawing is not taken for art. Against a clear colour of (255, 0, 255), the pixel
            // (250, 4, 255) is background and (255, 9, 255) differs.
            if (std::abs(p[0] - clear.r * 255) > 8 || std::abs(p[1] - clear.g * 255) > 8 ||
                std::abs(p[2] - clear.b * 255) > 8)
                ++differing;
        }
    // The cast comes before the division: as whole numbers, any share below 1 would become 0.
    double share = static_cast<double>(differing) / (s->w * s->h);
    SDL_FreeSurface(s);
    return share;
}

TEST(ArtSetTest, EverySpriteOfTheManifestLoadsAndDraws) {
    engine::Engine eng;
    auto errors = eng.sprites().load(LODESTAR_SOURCE_RESOURCES);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_GT(eng.sprites().all().size(), 50u);

    engine::backends::RenderConfig rc;
    rc.sprites = &eng.sprites();
    rc.fontPath = std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf";
    rc.referenceWidth = 64;
    rc.referenceHeight = 64;
    auto renderer = engine::backends::createOffscreenRenderer(rc);
    ASSERT_TRUE(renderer);
    // The process id keeps test programs running side by side from writing over each other's
    // picture. Within the test, one file is used again for each sprite.
    auto png = (fs::temp_directory_path() / ("lodestar-art-" + std::to_string(::getpid()) + ".png")).string();
    for (auto& [name, info] : eng.sprites().all()) {
        ASSERT_TRUE(fs::exists(info.file)) << name << ": " << info.file << " is missing";
        engine::DrawList frame;
        frame.screenWidth = frame.screenHeight = 64;
        frame.orthographicSize = 0.5f;  // the sprite fills the frame
        frame.clearColor = {1, 0, 1, 1};
        engine::DrawItem item;
        item.sprite = name;
        // The longer side is scaled to 1 and the shape kept: a 2 x 0.5 sprite gets fit 0.5 and is
        // drawn 1 x 0.25, a quarter of the frame.
        float fit = 1.0f / std::max(info.size.x, info.size.y);
        item.size = {info.size.x * fit, info.size.y * fit};
        frame.items.push_back(item);
        ASSERT_TRUE(renderer->screenshot(frame, png)) << name;
        // Of the 64 x 64 = 4096 pixels, 0.005 is 20.48, so at least 21 must differ from the clear
        // colour.
        EXPECT_GT(coverage(png, frame.clearColor), 0.005) << name << " (" << info.file << ") draws nothing";
    }
    fs::remove(png);
}

TEST(ArtSetTest, TheSpritesAndAnimationsTheGameAsksForExist) {
    engine::Engine eng;
    eng.sprites().load(LODESTAR_SOURCE_RESOURCES);
    auto errors = eng.animations().load(LODESTAR_SOURCE_RESOURCES);
    EXPECT_TRUE(errors.empty()) << errors.front();
    std::vector<std::string> names = {"cell_classic", "cell_clear", "lock", "ice", "select_marker", "nomove_sign",
                                      "bomb_marker", "colorbomb", "explosion", "lightning_row", "lightning_column",
                                      "lightning_strike", "lightning_marker", "clock", "star_jewel", "star_flying",
                                      "level_banner", "top_bar", "time_bar_frame", "time_bar_fill", "pause_button",
                                      "pause_button_pressed", "panel_win", "panel_lose", "panel_pause", "gold_star",
                                      "fade", "app_icon"};
    for (int i = 0; i <= 6; ++i) names.push_back("jewel_" + std::to_string(i));
    for (int i = 1; i <= 9; ++i) names.push_back("cell_layer_" + std::to_string(i));
    for (int i = 0; i <= 12; ++i) names.push_back("score_" + std::to_string(i));
    for (int i = 0; i <= 9; ++i) names.push_back("digit_" + std::to_string(i));
    for (int i = 1; i <= 3; ++i) names.push_back("bg_" + std::to_string(i));
    for (auto b : {"menu", "restart", "next", "resume"}) {
        names.push_back(std::string("btn_") + b);
        names.push_back(std::string("btn_") + b + "_pressed");
    }
    // EXPECT rather than ASSERT, so one run lists each missing name.
    for (auto& n : names) EXPECT_TRUE(eng.sprites().has(n)) << n;

    auto& anim = eng.animations();
    for (auto c : {"jewel", "cell_effect_break", "star_visual", "star_flying", "score_pop", "level_banner",
                   "button_press", "effect_burst", "nomove_sign", "select_marker"})
        EXPECT_TRUE(anim.controller(c)) << c;
    for (auto c : {"redtoblue", "bluetogray", "graytotranf"}) EXPECT_TRUE(anim.clip(c)) << c;
    auto* jewel = anim.controller("jewel");
    ASSERT_TRUE(jewel);
    for (int state : {10, 11, 12, 13, 100, 101, 103, 0, 1, 2, 3, 4, 5, 6, 9})
        EXPECT_FALSE(jewel->clipFor(state).empty()) << "jewel state " << state;
    // Destruction must be over within the half second before the jewel is removed.
    for (int type : {0, 1, 2, 3, 4, 5, 6, 9}) {
        // clipFor gives the name of a clip, which the library then turns into the clip itself. The
        // length alone would not do: a looping clip has no end, hence the check of loop as well.
        auto* clip = anim.clip(jewel->clipFor(type));
        ASSERT_TRUE(clip);
        EXPECT_LE(clip->duration, 0.5f) << "destruction of type " << type;
        EXPECT_FALSE(clip->loop);
    }
}

}  // namespace
