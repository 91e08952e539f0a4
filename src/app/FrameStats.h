#pragma once
// The frame figures of a run: how long each part of each frame's work took, summed up at the end
// (--stats) and shown live in a corner of the window (F3). They take the same memory after a
// minute or a day: a histogram for each part, the five slowest frames and the last second's.
#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "app/TimeHistogram.h"

namespace app {

class FrameStats {
public:
    enum Part { Update, Routines, Animation, Load, Draw, Present, kParts };

    struct Frame {
        std::uint64_t number = 0;
        double parts[kParts] = {};
        std::uint32_t objects = 0;
        std::uint32_t scene = 0;  // index into the scene names
        bool presented = false;
        double work() const;
    };

    // With `keepAll` false only the last second is kept (enough for the live corner).
    explicit FrameStats(bool keepAll) : keepAll_(keepAll) {}
    void add(const Frame& frame, const std::string& scene);
    std::uint64_t count() const { return count_; }

    // The summary printed at the end of a run: frame counts, median, 99th percentile and maximum of
    // each part and of the whole work, and the five slowest frames with what was going on.
    std::string summary() const;
    // A few short lines about the last second or so, for the live corner.
    std::string live(double framesPerSecond, std::size_t textureBytes, const std::string& drawing) const;

private:
    static constexpr std::size_t kSlowest = 5, kRecent = 60;
    bool keepAll_;
    std::uint64_t count_ = 0, shown_ = 0;
    std::array<TimeHistogram, kParts + 1> times_;  // each part's, then the whole work's
    std::vector<Frame> slowest_;                   // the slowest first
    std::deque<Frame> recent_;
    std::vector<std::string> scenes_;
};

}  // namespace app
