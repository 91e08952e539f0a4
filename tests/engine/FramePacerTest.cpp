// The frame pacer against a fake clock and a fake 60 Hz display: the pace of frames with and
// without vsync (one that waits and one that only says it does), still pictures, replays, and the
// frame-time clamp.
#include "engine/FramePacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

namespace {

using engine::FramePacer;
constexpr double kPeriod = 1.0 / 60;

// Time passes only when the loop works, sleeps or waits.
class FakeClock : public engine::PacingClock {
public:
    double now() override { return time; }
    void sleep(double seconds) override {
        if (seconds <= 0) return;
        time += seconds;
        slept += seconds;
    }
    void waitForEvents(double seconds) override {
        ++waits;
        if (seconds > 0) time += seconds;
    }
    double time = 100.0;
    double slept = 0;
    int waits = 0;
};

// The loop around the pacer: each frame works for a while and presents; a present that waits for
// the display ends at the display's next refresh.
struct FakeLoop {
    FakeClock clock;
    FramePacer pacer;
    FakeLoop(bool vsync) : pacer(clock, 60, vsync) {}

    float frame(double work, FramePacer::Frame shown, bool presentWaits = false) {
        const float time = pacer.frameTime();
        clock.time += work;
        if (shown.presented && presentWaits) clock.time = std::ceil(clock.time / kPeriod) * kPeriod;
        pacer.rest(shown);
        return time;
    }
    // Frames shown in `seconds` of the fake clock.
    int framesIn(double seconds, double work, bool presentWaits) {
        const double end = clock.time + seconds;
        int frames = 0;
        for (; clock.time < end; ++frames) frame(work, {.presented = true}, presentWaits);
        return frames;
    }
};

struct PaceCase {
    const char* name;  // the test's name
    bool vsync;
    bool presentWaits;
    double work;
    int fewestFrames, mostFrames;  // in one second
    bool sleeps;                   // the loop sleeps most of the second away, or not at all
};

const PaceCase kPaces[] = {
    {"WithoutVsyncSleepsUntilTheNextRefresh", false, false, 0.002, 59, 61, true},
    {"WithVsyncThatWaitsNeverSleeps", true, true, 0.002, 59, 61, false},
    {"WithVsyncThatOnlySaysItWaitsSleepsAsWithout", true, false, 0.002, 59, 63, true},
    {"SlowerThanTheDisplayDoesNotSleep", false, false, 0.025, 39, 41, false},
    {"SlowWithVsyncThatWaitsShowsEveryOtherRefresh", true, true, 0.020, 29, 31, false},
};

void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class FramePacerPace : public testing::TestWithParam<PaceCase> {};

TEST_P(FramePacerPace, FramesFollowTheDisplayAndTheLoopNeverSpins) {
    const PaceCase& c = GetParam();
    FakeLoop loop(c.vsync);
    loop.framesIn(0.5, c.work, c.presentWaits);  // settled
    const double slept = loop.clock.slept;
    const int frames = loop.framesIn(1.0, c.work, c.presentWaits);
    EXPECT_GE(frames, c.fewestFrames);
    EXPECT_LE(frames, c.mostFrames);
    if (c.sleeps) EXPECT_GT(loop.clock.slept - slept, 0.8);
    else EXPECT_EQ(loop.clock.slept, 0.0);
    EXPECT_EQ(loop.clock.waits, 0);
}

INSTANTIATE_TEST_SUITE_P(Paces, FramePacerPace, testing::ValuesIn(kPaces),
                         [](const auto& info) { return std::string(info.param.name); });

// A driver or compositor may stop waiting (or start again) while the game runs: the loop sleeps as
// soon as presents come back at once, and stops sleeping within about half a second once they wait.
TEST(FramePacer, FollowsPresentsThatStopAndStartWaiting) {
    FakeLoop loop(true);
    EXPECT_LE(loop.framesIn(1.0, 0.001, true), 61);
    EXPECT_EQ(loop.clock.slept, 0.0);

    EXPECT_LE(loop.framesIn(1.0, 0.001, false), 63);
    EXPECT_GT(loop.clock.slept, 0.9);

    loop.framesIn(0.6, 0.001, true);
    const double slept = loop.clock.slept;
    EXPECT_LE(loop.framesIn(1.0, 0.001, true), 61);
    EXPECT_EQ(loop.clock.slept, slept);
}

// Half a second after the picture last changed, the loop waits for the player, and looks again
// twice a second; such a look is up to half a second of game time. The player's first touch brings
// back the display's pace and the usual clamp.
TEST(FramePacer, AStillPictureIsLookedAtTwiceASecondUntilThePlayerDoesSomething) {
    FakeLoop loop(false);
    for (int i = 0; i < FramePacer::kStillFrames - 1; ++i) loop.frame(0.001, {});
    EXPECT_FALSE(loop.pacer.still());
    EXPECT_EQ(loop.clock.waits, 0);
    loop.frame(0.001, {});
    EXPECT_TRUE(loop.pacer.still());

    const double start = loop.clock.time;
    for (int i = 0; i < 20; ++i) EXPECT_NEAR(loop.frame(0.001, {}), FramePacer::kStillLook, 1e-6);
    EXPECT_EQ(loop.clock.waits, 21);
    EXPECT_NEAR(loop.clock.time - start, 20 * FramePacer::kStillLook, 1e-6);

    loop.frame(0.001, {.input = true});
    EXPECT_FALSE(loop.pacer.still());
    EXPECT_NEAR(loop.frame(0.001, {}), kPeriod, 1e-6);
    loop.clock.time += 3.0;  // a stall
    EXPECT_FLOAT_EQ(loop.frame(0.001, {}), static_cast<float>(FramePacer::kLongestFrame));
    EXPECT_EQ(loop.clock.waits, 21);
}

// A window nobody can see rests from its first frame on.
TEST(FramePacer, AHiddenWindowRestsAtOnce) {
    FakeLoop loop(true);
    loop.frame(0.001, {.presented = true});
    loop.frame(0.001, {.hidden = true});
    EXPECT_TRUE(loop.pacer.still());
    EXPECT_EQ(loop.clock.waits, 1);
}

// A replay in a window keeps the pace it was recorded at, shown or not, and never rests.
TEST(FramePacer, AReplayKeepsItsRecordedPace) {
    FakeLoop loop(true);
    loop.frame(0.001, {.recorded = 0.05});
    for (int i = 0; i < 3 * FramePacer::kStillFrames; ++i)
        EXPECT_NEAR(loop.frame(0.001, {.presented = i % 2 == 0, .recorded = 0.05}, true), 0.05, 1e-6);
    EXPECT_EQ(loop.clock.waits, 0);
}

}  // namespace
