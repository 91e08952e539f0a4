// The frame figures of --stats: the same as a list of every frame's would give, in fixed memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "app/FrameStats.h"
#include "app/TimeHistogram.h"
#include "support/HeapInUse.h"

namespace {

// Holds the time histogram and the frame summary to figures worked out the long way. The first
// test adds the same times to a histogram and to a plain list, and the nearest rank in the sorted
// list is what the histogram must meet. The other two feed built frames of known times to the
// stats: one reads the summary's text, the other the growth of the heap. The nearest rank needs at
// least one value, as its clamp runs from 1 to the count.
double nearestRank(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    // Adding 0.999999 and cutting off rounds up, but leaves a product a hair above a whole number
    // where it is. For p50 of 101 values, 50.5 becomes rank 51.
    auto rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size()) + 0.999999);
    return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

// Times as frames have them (mostly a few milliseconds, a long tail, scene loads of seconds),
// and runs of one value, which a histogram must not smear.
TEST(FrameStatsTest, PercentilesAndMaximumAreThoseOfEveryFrame) {
    std::mt19937 random(7);
    std::lognormal_distribution<double> work(std::log(0.004), 0.8);
    for (int n : {1, 2, 99, 100, 101, 5000, 200000}) {
        app::TimeHistogram histogram;
        std::vector<double> all;
        for (int i = 0; i < n; ++i) {
            // Stalls last 0.3 to 0.4 s. With 99 frames p99 is rank 99, the largest time: the 0.37
            // s of i = 7.
            double t = i % 500 == 7 ? 0.3 + 0.01 * (i % 11) : i % 3 == 0 ? 0.0161 : work(random);
            histogram.add(t);
            all.push_back(t);
        }
        EXPECT_EQ(histogram.max(), *std::max_element(all.begin(), all.end())) << n;
        for (double p : {50.0, 99.0}) {
            const double exact = nearestRank(all, p), got = histogram.percentile(p);
            // Below 65 ms both must round to the same microsecond; above it 0.1% is allowed, so
            // 0.37 s may be off by 0.37 ms.
            if (exact < 0.065) {
                EXPECT_EQ(std::lround(got * 1e6), std::lround(exact * 1e6)) << n << " frames, p" << p;  // as printed
            } else {
                EXPECT_NEAR(got, exact, exact * 0.001) << n << " frames, p" << p;
            }
        }
    }
    EXPECT_EQ(app::TimeHistogram().percentile(50), 0);
}

app::FrameStats::Frame frame(std::uint64_t number, double update, bool presented = true) {
    app::FrameStats::Frame f;
    f.number = number;
    f.parts[app::FrameStats::Update] = update;
    f.parts[app::FrameStats::Draw] = 0.001;
    f.objects = 40;
    f.presented = presented;
    return f;
}

TEST(FrameStatsTest, TheSummaryCountsEveryFrameAndNamesTheFiveSlowest) {
    app::FrameStats stats(true);
    // Ten frames are slow, from 3 ms to 21 ms with the draw, and 990 take 2 ms, so p99, at rank
    // 990, is still 2.000.
    for (std::uint64_t n = 1; n <= 1000; ++n)
        stats.add(frame(n, n % 100 == 0 ? 0.002 * static_cast<double>(n / 100) : 0.001, n % 2 == 0),
                  n < 500 ? "HomeScene" : "PlayScene");
    const std::string text = stats.summary();
    EXPECT_NE(text.find("frames: 1000 stepped, 500 shown\n"), std::string::npos) << text;
    EXPECT_NE(text.find("  all               2.000     2.000    21.000\n"), std::string::npos) << text;
    // Taken to the end of the summary, so a sixth frame or any text after the list fails.
    const std::string slowest = text.substr(text.find("slowest frames:\n"));
    EXPECT_EQ(slowest,
              "slowest frames:\n"
              "  frame 1000: 21.000 ms in PlayScene, 40 objects (update 20.000, draw 1.000)\n"
              "  frame 900: 19.000 ms in PlayScene, 40 objects (update 18.000, draw 1.000)\n"
              "  frame 800: 17.000 ms in PlayScene, 40 objects (update 16.000, draw 1.000)\n"
              "  frame 700: 15.000 ms in PlayScene, 40 objects (update 14.000, draw 1.000)\n"
              "  frame 600: 13.000 ms in PlayScene, 40 objects (update 12.000, draw 1.000)\n");
}

// A run of millions of frames keeps the memory of a short one.
TEST(FrameStatsTest, TheFiguresTakeFixedMemory) {
    if (!lodestar_tests::heapInUse()) GTEST_SKIP() << "the allocator does not say what it holds";
    app::FrameStats stats(true);
    std::uint64_t n = 0;
    // A warm-up, so that what the stats allocate early on is already counted in the first reading.
    for (; n < 10000; ++n) stats.add(frame(n + 1, 0.001 + 1e-7 * static_cast<double>(n % 1000)), "PlayScene");
    const std::size_t before = *lodestar_tests::heapInUse();
    for (; n < 400000; ++n) stats.add(frame(n + 1, 0.001 + 1e-7 * static_cast<double>(n % 1000)), "PlayScene");
    const std::size_t after = *lodestar_tests::heapInUse();
    // The allowance is 65536 bytes; one double kept per frame would add 390000 * 8 = 3120000.
    EXPECT_LT(after, before + (64 << 10)) << "grew by " << after - before << " bytes over 390000 frames";
    EXPECT_EQ(stats.count(), 400000u);
}

}  // namespace
