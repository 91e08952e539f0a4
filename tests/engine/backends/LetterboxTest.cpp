/*
 * Checks the arithmetic that fits a 480 x 800 layout into an output of another size, and the
 * rounding of drawn sizes up to shared raster sizes. One fitted Letterbox serves both directions,
 * from layout to output for drawing and back for the pointer, so the two must be exact inverses.
 */
#include <gtest/gtest.h>

#include "engine/backends/Letterbox.h"

namespace {

using engine::backends::Letterbox;
using engine::backends::rasterBucket;
using engine::backends::textBucket;

// The smaller of the two ratios is the scale and the leftover is halved. For 600 x 400 that is
// min(1.25, 0.5) = 0.5, a picture 240 wide and a bar of (600 - 240) / 2 = 180; a single leftover
// pixel halves to 0.
TEST(Letterbox, FitsTheLayoutCentredWithBars) {
    struct Case {
        const char* what;
        int outputWidth, outputHeight;
        float scale;
        int offsetX, offsetY, width, height;
    } cases[] = {
        {"exact", 480, 800, 1, 0, 0, 480, 800},
        {"double density", 960, 1600, 2, 0, 0, 960, 1600},
        {"wide window: bars left and right", 1000, 800, 1, 260, 0, 480, 800},
        {"tall window: bars above and below", 480, 1000, 1, 0, 100, 480, 800},
        {"small and wide", 600, 400, 0.5f, 180, 0, 240, 400},
        {"odd leftover", 481, 800, 1, 0, 0, 480, 800},
    };
    for (const auto& c : cases) {
        Letterbox b = Letterbox::fit(c.outputWidth, c.outputHeight, 480, 800);
        EXPECT_FLOAT_EQ(b.scale, c.scale) << c.what;
        EXPECT_EQ(b.offsetX, c.offsetX) << c.what;
        EXPECT_EQ(b.offsetY, c.offsetY) << c.what;
        EXPECT_EQ(b.width, c.width) << c.what;
        EXPECT_EQ(b.height, c.height) << c.what;
    }
}

TEST(Letterbox, PointerAndDrawingUseTheSameMapping) {
    Letterbox b = Letterbox::fit(1200, 1200, 480, 800);  // scale 1.5, bars of 240 px at the sides
    EXPECT_FLOAT_EQ(b.toReferenceX(240), 0);
    EXPECT_FLOAT_EQ(b.toReferenceY(0), 0);
    EXPECT_FLOAT_EQ(b.toReferenceX(600), 240);
    EXPECT_FLOAT_EQ(b.toReferenceY(1200), 800);
    EXPECT_LT(b.toReferenceX(100), 0);  // on the left bar: outside the layout
    for (float x : {0.0f, 17.5f, 240.0f, 480.0f}) EXPECT_FLOAT_EQ(b.toReferenceX(b.toOutputX(x)), x);
}

TEST(Letterbox, DegenerateOutputsDoNotDivideByZero) {
    // An output without size would give scale 0, by which the way back to the layout would divide.
    Letterbox b = Letterbox::fit(0, 0, 480, 800);
    EXPECT_GT(b.scale, 0);
    EXPECT_EQ(b.width, 0);
}

TEST(RasterSizes, StepsCoverTheSizeAndStayClose) {
    int previous = 0;
    // Grows by 1.3% a step, finer than the buckets, so neighbouring sizes often share one and a
    // bucket that shrinks as the size grows is caught.
    for (float px = 0.5f; px < 3000; px *= 1.013f) {
        int r = rasterBucket(px);
        EXPECT_GE(r, px);
        // For 100 px this allows at most 117.
        EXPECT_LE(r, px * 1.09f + 8) << px;
        EXPECT_EQ(r % 8, 0) << px;
        EXPECT_GE(r, previous) << px;
        previous = r;

        int t = textBucket(px);
        EXPECT_GE(t, px);
        EXPECT_LE(t, px * 1.05f + 1) << px;
    }
    EXPECT_EQ(rasterBucket(0), 8);
    EXPECT_EQ(rasterBucket(-3), 8);
    EXPECT_GT(rasterBucket(1e30f), 0);  // huge sizes end (the caller clamps to the texture limit)
}

}  // namespace
