/*
 * Writes the outputs of a run to files and to the console. Before the frames come open() and
 * startCounting(); during them the per-frame calls gather figures and dump states; finish() then
 * prints and writes what belongs to the end. A state dump goes one of two ways, to a stream held
 * open for every K frames or to a file written once in finish(). The code clears errno before
 * writing a dump, so that a failure message does not give an older error's reason.
 */
#include "app/RunOutput.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "app/Session.h"
#include "engine/ScreenSize.h"
#include "engine/StateDump.h"

namespace app {

namespace {

// Says that an output could not be written, with the reason errno gives when it gives one; false.
bool writeFailure(const std::string& what, const std::string& path) {
    // Taken first, since writing to the stream may change errno.
    const int err = errno;
    std::cerr << "lodestar: cannot write " << what << " " << path << (err ? std::string(": ") + std::strerror(err) : "")
              << "\n";
    return false;
}

// CPU seconds of the whole process so far, every thread.
double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    // User and system time together, with the microseconds brought to seconds.
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

}  // namespace

RunOutput::RunOutput(const CommandLine& cl, double startedAt) : cl_(cl), startedAt_(startedAt), stats_(cl.stats) {}

bool RunOutput::open() {
    // Without K the dump is left to finish(). This also means the stream is open only when K is
    // not zero, which the modulo in dumpFrame relies on.
    if (cl_.dumpState.empty() || !cl_.dumpEvery) return true;
    errno = 0;
    everyFrames_.open(cl_.dumpState);
    return everyFrames_ ? true : writeFailure("the state dump", cl_.dumpState);
}

void RunOutput::startCounting() {
    countedSince_ = engine::backends::monotonicSeconds();
    cpuSince_ = processCpuSeconds();
}

void RunOutput::frameStarts(std::uint64_t number) {
    // Moves the start set at the loop's beginning, so that a long warm-up is not in the wall and
    // CPU seconds.
    if (number == cl_.statsFrom) startCounting();
}

void RunOutput::add(const FrameStats::Frame& frame, const std::string& scene, bool live) {
    // Without --stats, stats_ was made to keep only the recent frames, so live frames add nothing
    // to the histograms.
    if ((cl_.stats && frame.number >= cl_.statsFrom) || live) stats_.add(frame, scene);
}

void RunOutput::windowFrame(const engine::backends::Window& window, double now) {
    mostTextureBytes_ = std::max(mostTextureBytes_, window.textureBytes());
    // Zero stands for nothing shown yet, so only the first presented frame sets the time.
    if (window.presented() && firstShown_ == 0) firstShown_ = now;
}

bool RunOutput::dumpFrame(engine::Engine& eng) {
    // With K 10 this writes frames 10, 20, 30 and so on.
    if (!everyFrames_.is_open() || eng.frame() % cl_.dumpEvery != 0) return true;
    errno = 0;
    // The flush brings a full disk to light at this frame; otherwise the text could sit in the
    // buffer and the failure be missed.
    if (everyFrames_ << engine::dumpState(eng).dump() << "\n" << std::flush) return true;
    return writeFailure("the state dump", cl_.dumpState);
}

bool RunOutput::finish(engine::Engine& eng, const engine::backends::Window* window) {
    // Printed first, so the figures are out even when a file below cannot be written.
    if (cl_.stats) printStats(window);
    if (!cl_.dumpState.empty() && !cl_.dumpEvery) {
        errno = 0;
        std::ofstream out(cl_.dumpState);
        out << engine::dumpState(eng).dump(1) << "\n";
        // Closing writes out the buffer, and a failure there sets the stream's state. The test has
        // to come after it.
        out.close();
        if (!out) return writeFailure("the state dump", cl_.dumpState);
    }
    if (!cl_.screenshot.empty()) {
        // The picture as the output shows it: the screen, and bars where their shapes differ.
        auto look = renderConfig(eng, cl_.density);
        look.outputWidth = eng.outputSize().width;
        look.outputHeight = eng.outputSize().height;
        // Checked before a renderer is made, so an impossible size gets its own reason instead of
        // the general message below.
        if (std::string why = engine::pictureProblem(look.outputWidth, look.outputHeight, cl_.density); !why.empty()) {
            std::cerr << "lodestar: cannot write the screenshot " << cl_.screenshot << ": " << why << "\n";
            return false;
        }
        auto offscreen = engine::backends::createOffscreenRenderer(look);
        if (!offscreen || !offscreen->screenshot(eng.buildDrawList(), cl_.screenshot)) {
            std::cerr << "lodestar: cannot write the screenshot " << cl_.screenshot << "\n";
            return false;
        }
    }
    return true;
}

void RunOutput::printStats(const engine::backends::Window* window) const {
    std::cout << stats_.summary();
    const double seconds = engine::backends::monotonicSeconds() - countedSince_;
    const double cpu = processCpuSeconds() - cpuSince_;
    char line[200];
    // Scaled to compare runs of different lengths: 2.5 CPU s over 50 s gives 0.500 per 10 s. No
    // elapsed time gives 0 instead of a division by zero.
    std::snprintf(line, sizeof line, "frames counted: %.3f s, %.3f CPU s (%.3f CPU s per 10 s)\n", seconds, cpu,
                  seconds > 0 ? cpu * 10.0 / seconds : 0.0);
    std::cout << line;
    if (window) {
        std::snprintf(line, sizeof line, "sprite rasters: %.1f MB at most, %.1f MB at the end\n",
                      static_cast<double>(mostTextureBytes_) / (1 << 20),
                      static_cast<double>(window->textureBytes()) / (1 << 20));
        std::cout << line;
    }
    // Still zero when no window presented a picture, and then the line is left out.
    if (firstShown_ > 0) {
        std::snprintf(line, sizeof line, "first frame shown: %.1f ms after start (monotonic clock %.6f s)\n",
                      (firstShown_ - startedAt_) * 1000.0, firstShown_);
        std::cout << line;
    }
}

}  // namespace app
