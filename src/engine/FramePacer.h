#pragma once
// Paces a window's frames to its display: how much game time each frame gets, and how the loop
// rests between frames (vsync, a sleep until the next frame is due, slow looks at a still picture).
#include <optional>

namespace engine {

// Real time as the pacer sees it: the window's clock, or a test's.
class PacingClock {
public:
    virtual ~PacingClock() = default;
    virtual double now() = 0;                        // monotonic, in seconds
    virtual void sleep(double seconds) = 0;          // does nothing for seconds <= 0
    virtual void waitForEvents(double seconds) = 0;  // until the player does something, `seconds` at most
};

class FramePacer {
public:
    // A picture that has not changed for kStillFrames frames is looked at again once every
    // kStillLook seconds, or as soon as the player does something; such a frame may be that long
    // in game time. Every renderer rests at this rate: set it here only.
    static constexpr int kStillFrames = 30;
    static constexpr double kStillLook = 0.5;
    // Otherwise a frame is at most this long in game time: a stall (the window dragged, a
    // debugger) is not a leap in the game.
    static constexpr double kLongestFrame = 0.1;

    // What a frame did, as far as its pace goes.
    struct Frame {
        bool presented = false;  // a new picture went to the display
        bool input = false;      // the player did something (a press, a release, a hold, the back key)
        bool hidden = false;     // nobody can see the window: it rests as a still picture at once
        // A replay's recorded frame time: the loop keeps the recorded pace and never rests.
        std::optional<double> recorded = std::nullopt;
    };

    // `refreshRate` in frames per second (60 when unknown); `vsync`: the display says presenting
    // waits for its refresh.
    FramePacer(PacingClock& clock, int refreshRate, bool vsync);

    // At a frame's start: the real time since the last frame's start, in seconds, clamped.
    float frameTime();
    // At a frame's end: rests until the next frame is due.
    void rest(const Frame& frame);

    double frameStart() const { return frameStart_; }
    bool still() const { return stillFrames_ >= kStillFrames; }

private:
    bool vsyncHeld(const Frame& frame, double now);

    PacingClock& clock_;
    double period_;
    bool vsync_;
    double frameStart_;
    double due_;  // when the next frame is due where the loop paces itself
    int stillFrames_ = 0;
    // Whether presents were last seen to wait for the display, whether this frame began straight
    // after a present the loop did not rest after (the one kind of frame that can show it), and
    // presented frames since the loop last went on without a rest to see it.
    bool presentsWait_ = true;
    bool afterPresent_ = false;
    int sinceLook_ = 0;
};

}  // namespace engine
