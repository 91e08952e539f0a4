// The copies of scaled, turned and flipped sprites that drawing by hand blends: shared between ops
// alike, made in bands on several threads to the same pixels as at once, and their memory rules
// (a frame's copies within two screens, the memory of dropped ones reused, spares trimmed).
#include "engine/backends/sdl/software/CopyCache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::backends::sdl::CopyCache;
using engine::backends::sdl::DrawOp;

// A raster of `width` x `height` opaque pixels, each its own colour.
struct Raster {
    int width, height;
    std::vector<Uint32> pixels;
    Raster(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h) {
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
    }
};

DrawOp scaled(const Raster& r, std::uint64_t serial, SDL_FRect dst, float angle = 0, int flip = 0) {
    DrawOp op;
    op.serial = serial;
    op.dst = dst;
    op.angle = angle;
    op.flip = flip;
    op.pixels = r.pixels.data();
    op.pitch = op.textureWidth = r.width;
    op.textureHeight = r.height;
    return op;
}

constexpr std::size_t kScreen = 480 * 800;

TEST(CopyCache, OpsAlikeShareOneCopyPlacedToTheNearestPixel) {
    const Raster raster(20, 20);
    CopyCache cache;
    const auto a = cache.copyOf(scaled(raster, 1, {10.3f, 20.6f, 31, 31}, 30), 1, kScreen);
    const auto b = cache.copyOf(scaled(raster, 1, {200.3f, 50.6f, 31, 31}, 30), 1, kScreen);
    const auto c = cache.copyOf(scaled(raster, 1, {40.8f, 70.1f, 31, 31}, 30), 1, kScreen);
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(cache.copyCount(), 1u);
    EXPECT_EQ(a->pixels, b->pixels);
    EXPECT_EQ(a->pixels, c->pixels);
    for (const DrawOp& placed : {*a, *b, *c}) {
        EXPECT_EQ(placed.angle, 0);  // a plain copy of the turned pixels
        EXPECT_EQ(placed.dst.x, std::floor(placed.dst.x));
        EXPECT_EQ(placed.dst.y, std::floor(placed.dst.y));
        EXPECT_EQ(placed.dst.w, static_cast<float>(placed.textureWidth));
    }
    EXPECT_EQ(b->dst.x - a->dst.x, 190);
    EXPECT_EQ(c->dst.x - a->dst.x, 31);  // 30.5 further, to the nearest pixel
    // Another size, turn, flip or raster is a copy of its own.
    EXPECT_TRUE(cache.copyOf(scaled(raster, 1, {10.3f, 20.6f, 32, 31}, 30), 1, kScreen));
    EXPECT_TRUE(cache.copyOf(scaled(raster, 1, {10.3f, 20.6f, 31, 31}, 31), 1, kScreen));
    EXPECT_TRUE(cache.copyOf(scaled(raster, 1, {10.3f, 20.6f, 31, 31}, 30, SDL_FLIP_HORIZONTAL), 1, kScreen));
    EXPECT_TRUE(cache.copyOf(scaled(raster, 2, {10.3f, 20.6f, 31, 31}, 30), 1, kScreen));
    EXPECT_EQ(cache.copyCount(), 5u);
}

TEST(CopyCache, ACopyMadeInBandsHasThePixelsOfOneMadeAtOnce) {
    const Raster raster(33, 17);
    const DrawOp op = scaled(raster, 1, {5.25f, 7.5f, 71.5f, 40.25f}, 17, SDL_FLIP_VERTICAL);
    CopyCache atOnce, inBands;
    const auto whole = atOnce.copyOf(op, 1, kScreen);
    std::vector<CopyCache::PendingCopy> later;
    const auto banded = inBands.copyOf(op, 1, kScreen, &later);
    ASSERT_TRUE(whole && banded);
    ASSERT_EQ(later.size(), 1u);
    const int h = banded->textureHeight;
    for (int from = 0; from < h; from += 5) CopyCache::fillCopy(later[0], from, std::min(h, from + 5));
    ASSERT_EQ(whole->textureWidth, banded->textureWidth);
    ASSERT_EQ(whole->textureHeight, h);
    for (int y = 0; y < h; ++y) {
        // Only the pixels of each row's run are made, and read.
        const auto& a = whole->runs->runs[static_cast<std::size_t>(y)];
        const auto& b = banded->runs->runs[static_cast<std::size_t>(y)];
        ASSERT_EQ(a.from, b.from) << y;
        ASSERT_EQ(a.to, b.to) << y;
        for (int x = a.from; x < a.to; ++x)
            ASSERT_EQ(whole->pixels[y * whole->pitch + x], banded->pixels[y * banded->pitch + x]) << x << ", " << y;
    }
}

TEST(CopyCache, TheCopiesOfAFrameStayWithinTwoScreens) {
    const Raster raster(16, 16);
    CopyCache cache;
    const std::size_t screen = 100 * 100;  // two screens: 80 000 bytes
    EXPECT_TRUE(cache.copyOf(scaled(raster, 1, {0, 0, 99, 99}), 1, screen));  // 101 x 101 pixels with the margin
    EXPECT_FALSE(cache.copyOf(scaled(raster, 2, {0, 0, 99, 99}), 1, screen));
    EXPECT_TRUE(cache.copyOf(scaled(raster, 3, {0, 0, 60, 60}), 1, screen));
    EXPECT_LE(cache.copyBytes(), screen * 8);
    // Next frame the first is not drawn again: its memory is free for another.
    cache.keepFor(scaled(raster, 3, {0, 0, 60, 60}), 2);
    cache.dropOld(2, screen, false);
    EXPECT_EQ(cache.copyCount(), 1u);
    EXPECT_TRUE(cache.copyOf(scaled(raster, 2, {0, 0, 99, 99}), 2, screen));
}

TEST(CopyCache, DroppedCopiesLendTheirMemoryToNewOnesAndSparesAreTrimmedSmallestFirst) {
    const Raster raster(16, 16);
    CopyCache cache;
    const auto first = cache.copyOf(scaled(raster, 1, {0, 0, 50, 50}), 1, kScreen);
    ASSERT_TRUE(first);
    cache.dropOld(2, kScreen);  // not drawn in frame 2
    EXPECT_EQ(cache.copyCount(), 0u);
    EXPECT_EQ(cache.copyBytes(), 0u);
    EXPECT_GT(cache.spareBytes(), 0u);
    // A growing effect's next copy, a little smaller or larger, takes that memory.
    const auto next = cache.copyOf(scaled(raster, 1, {0, 0, 53, 53}), 3, kScreen);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->pixels, first->pixels);
    EXPECT_EQ(cache.spareBytes(), 0u);

    // Spares beyond a quarter of a screen's bytes are freed, the smallest first: the large ones are
    // what a growing effect needs next. Five spares of 0.7 to 13.5 KB, of which a screen of 26 000
    // pixels keeps the two largest.
    for (int size : {10, 20, 30, 46}) cache.copyOf(scaled(raster, 10 + size, {0, 0, float(size), float(size)}), 4, 1 << 20);
    const std::size_t screen = 26000;
    cache.dropOld(5, screen);
    EXPECT_LE(cache.spareBytes(), screen);
    ASSERT_TRUE(cache.copyOf(scaled(raster, 46, {0, 0, 46, 46}), 6, kScreen));
    ASSERT_TRUE(cache.copyOf(scaled(raster, 53, {0, 0, 53, 53}), 6, kScreen));
    EXPECT_EQ(cache.spareBytes(), 0u);  // both were spares, and nothing else is
}

TEST(CopyCache, ACopyDrawnAgainIsKept) {
    const Raster raster(16, 16);
    CopyCache cache;
    const DrawOp op = scaled(raster, 1, {0, 0, 40, 40}, 0, SDL_FLIP_HORIZONTAL);
    const auto made = cache.copyOf(op, 1, kScreen);
    cache.keepFor(op, 2);
    cache.dropOld(2, kScreen);
    EXPECT_EQ(cache.copyCount(), 1u);
    const auto again = cache.copyOf(op, 3, kScreen);
    ASSERT_TRUE(made && again);
    EXPECT_EQ(again->pixels, made->pixels);
    EXPECT_EQ(cache.copyCount(), 1u);
}

}  // namespace
