#pragma once
// What a run writes out: the state dump (at the end, or every K frames), the screenshot of its last
// frame, and the --stats figures (the frame work, CPU time, raster memory, the first frame shown).
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "engine/Engine.h"
#include "engine/backends/Backends.h"

namespace app {

class RunOutput {
public:
    // `startedAt`: when the program started, on the monotonic clock.
    RunOutput(const CommandLine& cl, double startedAt);

    // Opens the state dump written every K frames; false (with a message) when it cannot be.
    bool open();
    // The figures count from the frame loop's start, and again from the --stats-from frame.
    void startCounting();
    void frameStarts(std::uint64_t number);
    // A frame's figures: kept for --stats from the --stats-from frame on, and while the live
    // corner (F3) shows them.
    void add(const FrameStats::Frame& frame, const std::string& scene, bool live);
    // After a window's frame: the rasters it holds, and when its first picture was shown.
    void windowFrame(const engine::backends::Window& window, double now);
    // Every K frames, the state of the frame just stepped; false (with a message) when it cannot be written.
    bool dumpFrame(engine::Engine& eng);
    // At the end: the figures printed, the last state and the screenshot written; false (with a
    // message) when an output cannot be written.
    bool finish(engine::Engine& eng, const engine::backends::Window* window);

    const FrameStats& stats() const { return stats_; }

private:
    void printStats(const engine::backends::Window* window) const;

    const CommandLine& cl_;
    const double startedAt_;
    std::ofstream everyFrames_;  // --dump-every
    FrameStats stats_;
    double countedSince_ = 0, cpuSince_ = 0;
    double firstShown_ = 0;
    std::size_t mostTextureBytes_ = 0;
};

}  // namespace app
