#include "engine/FramePacer.h"

#include <algorithm>

namespace engine {

namespace {

// A present that waits for the display ends a frame that began straight after the last present at
// least this share of a refresh period after its start; one that comes back sooner did not wait.
constexpr double kWaitedShare = 0.75;
// While presents come back at once the loop sleeps, and a frame after a sleep cannot show whether
// they wait again; every this many frames it goes on once without sleeping to see.
constexpr int kLookAgainEvery = 30;

}  // namespace

FramePacer::FramePacer(PacingClock& clock, int refreshRate, bool vsync)
    : clock_(clock), period_(1.0 / (refreshRate > 0 ? refreshRate : 60)), vsync_(vsync), frameStart_(clock.now()),
      due_(frameStart_) {}

float FramePacer::frameTime() {
    const double now = clock_.now();
    const double longest = still() ? kStillLook : kLongestFrame;
    const double time = std::min(now - frameStart_, longest);
    frameStart_ = now;
    return static_cast<float>(time);
}

void FramePacer::rest(const Frame& frame) {
    const double now = clock_.now();
    const bool replaying = frame.recorded.has_value();
    stillFrames_ = frame.presented || frame.input || replaying ? 0 : stillFrames_ + 1;
    if (frame.hidden && !replaying) stillFrames_ = std::max(stillFrames_, kStillFrames);
    if (still()) {
        // Looked at again kStillLook after this frame began, or as soon as the player does something.
        clock_.waitForEvents(kStillLook - (now - frameStart_));
        due_ = clock_.now();
        afterPresent_ = false;
        return;
    }
    if (!replaying && vsyncHeld(frame, now)) {
        due_ = now;
        afterPresent_ = true;
        return;
    }
    // Due one refresh (a replay: its recorded frame time) after the last frame was; a loop that
    // fell behind starts counting again rather than rushing to catch up.
    due_ = std::max(due_ + (replaying ? *frame.recorded : period_), now - period_);
    afterPresent_ = false;
    clock_.sleep(due_ - now);
}

// Whether presenting has held this frame to the display's refresh, so that the loop goes on at
// once. A display that says it waits but comes back at once would let the loop spin; a frame that
// began straight after a present shows which it is.
bool FramePacer::vsyncHeld(const Frame& frame, double now) {
    if (!vsync_ || !frame.presented) return false;
    if (afterPresent_) {
        presentsWait_ = now - frameStart_ >= kWaitedShare * period_;
        sinceLook_ = 0;
    }
    if (presentsWait_ || ++sinceLook_ >= kLookAgainEvery) {
        sinceLook_ = 0;
        return true;
    }
    return false;
}

}  // namespace engine
