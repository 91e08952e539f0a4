// The AVX2 code of drawing by hand against its scalar code: over the same inputs (every blend and
// sampler, odd widths, flips and turns, points outside the raster, whole frames of faded, tinted,
// scaled and turned sprites) both must give the same bits. On a machine without AVX2 there is
// nothing to compare.
#include "engine/backends/sdl/software/PixelRows.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <vector>

#include "engine/SpriteLibrary.h"
#include "engine/backends/sdl/SdlRenderer.h"

namespace {

using engine::backends::sdl::RowCode;
namespace sdl = engine::backends::sdl;

// A fixed series of numbers, the same on every run.
class Numbers {
public:
    explicit Numbers(std::uint32_t seed) : state_(seed * 2654435761u + 1) {}
    std::uint32_t next() {
        state_ ^= state_ << 13, state_ ^= state_ >> 17, state_ ^= state_ << 5;
        return state_;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
    // Pixels as art has them: much fully see-through or opaque, the rest in between.
    Uint32 pixel() {
        const int kind = below(4);
        const Uint32 alpha = kind == 0 ? 0 : kind == 1 ? 255 : next() & 255;
        return alpha << 24 | (next() & 0xffffff);
    }
    std::vector<Uint32> pixels(std::size_t n) {
        std::vector<Uint32> out(n);
        for (Uint32& p : out) p = pixel();
        return out;
    }

private:
    std::uint32_t state_;
};

class AvxAgainstScalar : public testing::Test {
protected:
    void SetUp() override {
        if (!sdl::hasAvx2()) GTEST_SKIP() << "this processor has no AVX2";
    }
    void TearDown() override { sdl::useRowCode(sdl::hasAvx2() ? RowCode::Avx2 : RowCode::Scalar); }

    // What `draw` writes into a copy of `start`, with each code.
    static void expectSameBits(const std::vector<Uint32>& start, const std::function<void(Uint32*)>& draw,
                               const std::string& what) {
        std::vector<Uint32> scalar = start, avx = start;
        sdl::useRowCode(RowCode::Scalar);
        ASSERT_EQ(sdl::rowCode(), RowCode::Scalar);
        draw(scalar.data());
        sdl::useRowCode(RowCode::Avx2);
        ASSERT_EQ(sdl::rowCode(), RowCode::Avx2);
        draw(avx.data());
        for (std::size_t i = 0; i < start.size(); ++i)
            ASSERT_EQ(scalar[i], avx[i]) << what << ", pixel " << i;
    }
};

// Widths around the eight pixels AVX2 takes at a time.
constexpr int kWidths[] = {1, 2, 7, 8, 9, 15, 16, 17, 31, 33, 100, 257};

TEST_F(AvxAgainstScalar, EveryBlendGivesTheSameBits) {
    Numbers numbers(1);
    const struct {
        Uint32 a, r, g, b;
    } tints[] = {{255, 255, 255, 255}, {128, 255, 255, 255}, {1, 255, 255, 255}, {254, 200, 100, 50}, {77, 0, 128, 255}};
    for (int width : kWidths) {
        const std::vector<Uint32> from = numbers.pixels(static_cast<std::size_t>(width));
        std::vector<Uint32> to = numbers.pixels(static_cast<std::size_t>(width));
        for (Uint32& p : to) p |= 0xff000000u;  // the window's pixels are opaque
        const std::string at = "width " + std::to_string(width);
        expectSameBits(to, [&](Uint32* out) { sdl::blendRowPlain(from.data(), out, width); }, "plain, " + at);
        for (const auto& t : tints) {
            expectSameBits(to, [&](Uint32* out) { sdl::blendRowFaded(from.data(), out, width, t.a); },
                           "faded by " + std::to_string(t.a) + ", " + at);
            expectSameBits(to, [&](Uint32* out) { sdl::blendRow(from.data(), out, width, t.a, t.r, t.g, t.b); },
                           "tinted, " + at);
        }
    }
}

TEST_F(AvxAgainstScalar, SampledRowsGiveTheSameBitsScaledFlippedAndTurned) {
    Numbers numbers(2);
    const int one = 65536;
    const struct {
        int width, height;
    } rasters[] = {{1, 1}, {2, 3}, {37, 23}, {64, 64}, {129, 7}};
    // Steps per pixel, in 1/65536 texels: larger and smaller, flipped, turned both ways.
    const struct {
        std::int64_t du, dv;
    } steps[] = {{one, 0}, {one / 3, 0}, {5 * one / 2, 0}, {-one, 0}, {-7 * one / 11, 0},
                 {46341, 46341}, {-30000, 58000}, {58000, -30000}, {0, one}, {-one / 5, -one / 7}};
    for (const auto& raster : rasters) {
        const std::vector<Uint32> texels = numbers.pixels(static_cast<std::size_t>(raster.width) * raster.height);
        for (const auto& step : steps)
            for (int width : kWidths) {
                // Starting a little outside the raster and inside it, on and off texel centres.
                for (int start = 0; start < 4; ++start) {
                    const std::int64_t u = (start - 1) * one / 2 + numbers.below(one) + (step.du < 0 ? raster.width * one : 0);
                    const std::int64_t v = (start - 1) * one / 3 + numbers.below(raster.height * one + one);
                    const std::vector<Uint32> to(static_cast<std::size_t>(width), 0x12345678u);
                    const std::string what = std::to_string(raster.width) + " x " + std::to_string(raster.height) +
                                             " raster, step (" + std::to_string(step.du) + ", " +
                                             std::to_string(step.dv) + "), width " + std::to_string(width);
                    expectSameBits(to, [&](Uint32* out) {
                        sdl::sampleCopyRow(texels.data(), raster.width, raster.width, raster.height, out, width, u, v,
                                           step.du, step.dv);
                    }, "turned row of a " + what);
                    if (step.dv == 0)
                        expectSameBits(to, [&](Uint32* out) {
                            sdl::sampleLevelRow(texels.data(), raster.width, raster.width, raster.height, out, width, u,
                                                v, step.du);
                        }, "level row of a " + what);
                }
            }
    }
}

// Whole frames of the game's own art drawn by hand (in strips on the painter threads where they are
// large), through both codes.
class AvxAgainstScalarFrames : public AvxAgainstScalar {
protected:
    void SetUp() override {
        AvxAgainstScalar::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(library.load(LODESTAR_SOURCE_RESOURCES).empty());
    }

    std::vector<Uint32> drawn(const engine::DrawList& frame, int width, int height, RowCode code) {
        sdl::useRowCode(code);
        engine::backends::RenderConfig config;
        config.sprites = &library;
        config.fontPath = std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf";
        config.outputWidth = width;
        config.outputHeight = height;
        auto renderer = sdl::makeOffscreenRenderer(config);  // a fresh one: no copy is kept from the other code
        renderer->draw(frame, true);
        SDL_RenderFlush(renderer->target().renderer);
        const SDL_Surface* s = renderer->target().surface;
        std::vector<Uint32> out(static_cast<std::size_t>(s->w) * s->h);
        for (int y = 0; y < s->h; ++y)
            std::memcpy(out.data() + static_cast<std::size_t>(y) * s->w, static_cast<const Uint8*>(s->pixels) + y * s->pitch,
                        static_cast<std::size_t>(s->w) * 4);
        return out;
    }

    static engine::DrawItem sprite(const char* name, engine::Vec2 centre, engine::Vec2 size, float rotation,
                                   engine::Color color) {
        engine::DrawItem it;
        it.sprite = name;
        it.center = centre;
        it.size = size;
        it.rotation = rotation;
        it.color = color;
        return it;
    }

    engine::SpriteLibrary library;
};

TEST_F(AvxAgainstScalarFrames, FadedTintedScaledAndTurnedSpritesGiveTheSameBits) {
    engine::DrawList frame;
    frame.items.push_back(sprite("bg_2", {0, 0}, {6, 10}, 0, {1, 1, 1, 1}));
    const char* looks[] = {"jewel_0", "jewel_3", "explosion", "colorbomb", "star_jewel", "lightning_row"};
    for (int i = 0; i < 24; ++i) {
        const float x = -2.4f + static_cast<float>(i % 6) * 0.97f, y = -3.6f + static_cast<float>(i / 6) * 2.1f;
        const float size = 0.61f + 0.173f * static_cast<float>(i % 7);  // off the raster sizes
        const engine::Vec2 flip{i % 3 == 1 ? -size : size, i % 4 == 2 ? -size : size};
        const float turn = i % 5 == 0 ? 0.0f : 13.7f * static_cast<float>(i);
        const engine::Color colour = i % 2 ? engine::Color{1, 1, 1, 0.35f + 0.02f * static_cast<float>(i)}
                                           : engine::Color{0.9f, 0.5f, 1, 1};
        frame.items.push_back(sprite(looks[i % 6], {x, y}, flip, turn, colour));
    }
    frame.items.push_back(sprite("explosion", {0.3f, 0.2f}, {7.3f, 7.3f}, 31, {1, 1, 1, 0.6f}));  // one large copy
    // An odd output, not the screen's shape: bars, and sizes that are no whole pixels.
    for (const auto& [width, height] : {std::pair{333, 557}, std::pair{1081, 1919}}) {
        const std::vector<Uint32> scalar = drawn(frame, width, height, RowCode::Scalar);
        const std::vector<Uint32> avx = drawn(frame, width, height, RowCode::Avx2);
        ASSERT_EQ(scalar.size(), avx.size());
        std::size_t differ = 0, first = 0;
        for (std::size_t i = 0; i < scalar.size(); ++i)
            if (scalar[i] != avx[i] && differ++ == 0) first = i;
        EXPECT_EQ(differ, 0u) << width << " x " << height << ": first at (" << first % width << ", " << first / width << ")";
    }
}

}  // namespace
