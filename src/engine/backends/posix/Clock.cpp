/*
 * Reads a clock that never runs backwards, so only differences between readings mean anything, and
 * puts threads to sleep.
 */
#include <chrono>
#include <thread>

#include "../Backends.h"

namespace engine::backends {

double monotonicSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void sleepSeconds(double seconds) {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace engine::backends
