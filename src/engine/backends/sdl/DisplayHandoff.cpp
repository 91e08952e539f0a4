#include "DisplayHandoff.h"

#include <chrono>
#include <cstring>

namespace engine::backends::sdl {

DisplayHandoff::~DisplayHandoff() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();  // a handoff under way ends first
}

bool DisplayHandoff::canHandOff(SDL_Window* window) {
    if (!window) return false;
    // With framebuffer acceleration SDL shows the window's memory through a GPU texture, from the
    // thread that owns the GPU context.
    const char* accelerated = SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!accelerated || !(std::strcmp(accelerated, "0") == 0 || SDL_strcasecmp(accelerated, "false") == 0 ||
                          SDL_strcasecmp(accelerated, "software") == 0))
        return false;
    // X11 (its library is made thread-safe by SDL) and the drivers that show nothing copy the
    // memory out themselves.
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && (std::strcmp(driver, "x11") == 0 || std::strcmp(driver, "dummy") == 0 ||
                      std::strcmp(driver, "offscreen") == 0);
}

void DisplayHandoff::start(SDL_Window* window, std::vector<SDL_Rect> areas) {
    finish();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    window_ = window;
    areas_ = std::move(areas);
    pending_ = true;
    changed_.notify_all();
}

void DisplayHandoff::finish() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!pending_) return;
    const auto from = std::chrono::steady_clock::now();
    changed_.wait(lock, [this] { return !pending_; });
    waited_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

double DisplayHandoff::takeWaited() {
    std::lock_guard<std::mutex> lock(mutex_);
    double waited = waited_;
    waited_ = 0;
    return waited;
}

void DisplayHandoff::run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || pending_; });
        if (pending_) {
            SDL_Window* window = window_;
            std::vector<SDL_Rect> areas = std::move(areas_);
            lock.unlock();
            SDL_UpdateWindowSurfaceRects(window, areas.data(), static_cast<int>(areas.size()));
            lock.lock();
            pending_ = false;
            changed_.notify_all();
        } else if (stopping_) {
            return;
        }
    }
}

}  // namespace engine::backends::sdl
