#pragma once
// Hands the changed parts of a window's picture to the display on a thread of its own, so that the
// game thread goes on with its frame (or sleeps until the next) while the display copies them. The
// window's memory must not change under the copy: whoever draws into it, reads it, pumps the
// window's events or tears it down calls finish() first.
//
// Only for a window whose memory SDL hands over itself (its own framebuffer, not one drawn through a
// GPU texture, which would need the game thread's GPU context): see canHandOff().
#include <SDL.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::backends::sdl {

class DisplayHandoff {
public:
    DisplayHandoff() = default;
    ~DisplayHandoff();
    DisplayHandoff(const DisplayHandoff&) = delete;
    DisplayHandoff& operator=(const DisplayHandoff&) = delete;

    // Whether `window`'s pictures may be handed over from another thread.
    static bool canHandOff(SDL_Window* window);

    // Starts showing `areas` of the window's memory (waiting for the last handoff first).
    void start(SDL_Window* window, std::vector<SDL_Rect> areas);
    // Waits until the last handoff is done.
    void finish();
    // The seconds callers spent waiting in finish() since the last call: that time was the display's.
    double takeWaited();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::thread thread_;
    SDL_Window* window_ = nullptr;
    std::vector<SDL_Rect> areas_;
    bool pending_ = false;   // a handoff is asked for or under way
    bool stopping_ = false;
    double waited_ = 0;
};

}  // namespace engine::backends::sdl
