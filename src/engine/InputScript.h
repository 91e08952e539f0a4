#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Engine.h"

namespace engine {

// Scripted pointer and back-key events by frame, for headless runs and tests.
//   FRAME press X Y | move X Y | release X Y   (pixels of the screen, origin top-left)
//   FRAME back
//   FRAME screen W H   (the output is W x H pixels from this frame on: a window resized)
//   FRAME press-cell BX BY | move-cell BX BY | release-cell BX BY   (the centre of a board position)
//   FRAME dt SECONDS   (the frame time from this frame on)
// '#' starts a comment. Several events may share a frame; they apply in file order.
class InputScript {
public:
    struct Event {
        std::uint64_t frame = 0;
        enum class Kind { Press, Move, Release, Back, Output } kind = Kind::Move;
        bool cell = false;  // x, y are a board position
        float x = 0, y = 0;  // Output: the width and the height
        int line = 0;
    };
    // Maps a board position to screen pixels (the play scene provides it); nullopt when unknown.
    using CellResolver = std::function<std::optional<Vec3>(int bx, int by)>;

    // Parses a script; on failure returns nullopt and sets `error` to "file:line: what is wrong".
    static std::optional<InputScript> parse(const std::string& text, const std::string& fileName, std::string& error);
    static std::optional<InputScript> load(const std::string& path, std::string& error);

    // Applies the events of `frame` to the input state (call just before stepping that frame).
    void apply(std::uint64_t frame, InputState& input, const CellResolver& cells) const;
    // The frame time the script gives for `frame`: its last dt line at or before it, else `fallback`.
    float frameTime(std::uint64_t frame, float fallback) const;
    // Events by frame; within a frame in file order.
    const std::vector<Event>& events() const { return events_; }

private:
    std::vector<Event> events_;
    std::vector<std::pair<std::uint64_t, float>> frameTimes_;  // by frame
};

}  // namespace engine
