// Timed routines: first step inside the call, waits in game time, next frame, owner removal.
#include <gtest/gtest.h>

#include <limits>

#include "engine/Api.h"

using namespace engine;

namespace {

// Drives coroutines on an engine stepped by hand and reads what they have done from the log the
// runner keeps. A routine is started on the runner, which owns it, and runs up to its first
// co_await; after that it moves on only while the engine steps. Timed waits follow scaled game
// time, while frame waits end on the next step. The time scale is therefore the lever for pausing
// a wait or stretching it.
class Runner : public BehaviourT<Runner> {
public:
    std::vector<std::string> log;
    Routine waits(float s) {
        log.push_back("begin");
        co_await wait(s);
        log.push_back("after wait");
    }
    Routine frames() {
        log.push_back("f0");
        co_await next_frame();
        log.push_back("f1");
        co_await next_frame();
        log.push_back("f2");
    }
};

struct RoutineTest : ::testing::Test {
    Engine eng;
    Runner* runner = nullptr;
    void SetUp() override { runner = eng.createObject("r")->AddComponent<Runner>(); }
    void steps(int n) {
        for (int i = 0; i < n; ++i) eng.step(1 / 60.f);
    }
};

TEST_F(RoutineTest, FirstStepRunsInsideTheCall) {
    runner->StartCoroutine(runner->waits(0.2f));
    EXPECT_EQ(runner->log, (std::vector<std::string>{"begin"}));
}

TEST_F(RoutineTest, WaitCountsGameTimeInFrames) {
    runner->StartCoroutine(runner->waits(0.2f));
    steps(11);
    EXPECT_EQ(runner->log.size(), 1u);
    steps(1);  // 12 frames of 1/60 s are 0.2 s
    EXPECT_EQ(runner->log.back(), "after wait");
}

TEST_F(RoutineTest, WaitsStandStillAtTimeScaleZeroAndResumeAfter) {
    runner->StartCoroutine(runner->waits(0.1f));
    steps(3);
    eng.timeScale = 0;
    steps(200);
    EXPECT_EQ(runner->log.size(), 1u);
    EXPECT_EQ(eng.deltaTime(), 0.0f);
    EXPECT_EQ(eng.smoothDeltaTime(), 0.0f);
    eng.timeScale = 1;
    // Three frames passed before the pause, so two more make 5/60 s, still short of 0.1 s. The
    // sixth running frame below completes the wait; the 200 paused ones add nothing.
    steps(2);
    EXPECT_EQ(runner->log.size(), 1u);
    steps(1);
    EXPECT_EQ(runner->log.back(), "after wait");
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
    runner->StartCoroutine(runner->frames());
    EXPECT_EQ(runner->log.size(), 1u);
    steps(1);
    EXPECT_EQ(runner->log.size(), 2u);
    steps(1);
    EXPECT_EQ(runner->log.back(), "f2");
    EXPECT_EQ(eng.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, RoutinesStopWhenTheirOwnerIsRemoved) {
    runner->StartCoroutine(runner->waits(0.05f));
    auto* log = &runner->log;
    (void)log;
    eng.destroy(runner->gameObject());
    steps(10);
    EXPECT_EQ(eng.pendingRoutines(), 0u);
}

TEST_F(RoutineTest, DueRoutinesResumeInTheOrderTheyWereStarted) {
    std::vector<int> order;
    // The coroutine reaches order through the lambda object, not through a copy in its own frame,
    // so make must outlive the last resume.
    auto make = [&](int id) -> Routine {
        co_await wait(0.1f);
        order.push_back(id);
    };
    runner->StartCoroutine(make(3));
    runner->StartCoroutine(make(1));
    runner->StartCoroutine(make(2));
    steps(6);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// A still picture may rest until the first timed wait is over: real seconds at the time scale.
TEST_F(RoutineTest, TheNextTimedWaitSaysHowLongAStillPictureMayRest) {
    EXPECT_EQ(eng.secondsToNextWait(), std::numeric_limits<double>::infinity());
    runner->StartCoroutine(runner->frames());  // a frame's wait has no time of its own
    runner->StartCoroutine(runner->waits(3.0f));
    runner->StartCoroutine(runner->waits(2.0f));
    // The shortest pending wait counts, not the one started first.
    EXPECT_DOUBLE_EQ(eng.secondsToNextWait(), 2.0);
    eng.timeScale = 0.5f;
    // At half speed, 2 game seconds take 2 / 0.5 = 4 real seconds.
    EXPECT_DOUBLE_EQ(eng.secondsToNextWait(), 4.0);
    // With game time stopped no wait can fall due, hence infinity although two are pending.
    eng.timeScale = 0;
    EXPECT_EQ(eng.secondsToNextWait(), std::numeric_limits<double>::infinity());
}

TEST(TimeTest, SmoothedFrameTimeFollowsScaledTime) {
    Engine eng;
    eng.timeScale = 0.5f;
    eng.step(1 / 60.f);
    EXPECT_FLOAT_EQ(eng.deltaTime(), 1 / 120.f);
    EXPECT_FLOAT_EQ(eng.smoothDeltaTime(), 1 / 120.f);
    EXPECT_NEAR(eng.gameTime(), 1 / 120.0, 1e-6);
}

}  // namespace
