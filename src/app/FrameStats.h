#pragma once
// The frame figures of a run: how long each part of each frame's work took, summed up at the end
// (--stats) and shown live in a corner of the window (F3).
#include <cstdint>
#include <string>
#include <vector>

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

    // With `keepAll` false only the last few seconds are kept (enough for the live corner).
    explicit FrameStats(bool keepAll) : keepAll_(keepAll) {}
    void add(const Frame& frame, const std::string& scene);
    std::size_t count() const { return frames_.size(); }

    // The summary printed at the end of a run: frame counts, median, 99th percentile and maximum of
    // each part and of the whole work, and the five slowest frames with what was going on.
    std::string summary() const;
    // A few short lines about the last second or so, for the live corner.
    std::string live(double framesPerSecond, std::size_t textureBytes, const std::string& drawing) const;

private:
    bool keepAll_;
    std::vector<Frame> frames_;
    std::vector<std::string> scenes_;
};

}  // namespace app
