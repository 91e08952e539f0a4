#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Engine.h"
#include "InputVerbs.h"

namespace engine {

// Scripted pointer and back-key events by frame, for headless runs and tests.
//   FRAME press X Y | move X Y | release X Y   (pixels of the screen, origin top-left)
//   FRAME back
//   FRAME focus-lost   (the page was hidden, or the window minimised or left)
//   FRAME screen W H   (the output is W x H pixels from this frame on: a window resized)
//   FRAME press-cell BX BY | move-cell BX BY | release-cell BX BY   (the centre of a board position)
//   FRAME dt SECONDS   (the frame time from this frame on)
// '#' starts a comment. Lines go in frame order; several events may share a frame, and apply in
// file order. The verbs are InputVerbs' table.
class InputScript {
public:
    using Event = InputEvent;
    using CellResolver = InputVerbs::CellResolver;

    // Parses a script; on failure returns nullopt and sets `error` to "file:line: what is wrong".
    static std::optional<InputScript> parse(std::string_view text, const std::string& fileName, std::string& error);
    static std::optional<InputScript> load(const std::string& path, std::string& error);

    // Applies the events of `frame` to the input state (call just before stepping that frame). An
    // event that cannot be played (a board position the scene does not have) is reported with the
    // file and line, and ends the run with status 2.
    void apply(std::uint64_t frame, InputState& input, const CellResolver& cells) const;
    // The frame time the script gives for `frame`: its last dt line at or before it, else `fallback`.
    float frameTime(std::uint64_t frame, float fallback) const;
    // Events by frame; within a frame in file order.
    const std::vector<Event>& events() const { return events_; }

    // Reads the frame number that starts a line: "" when it is one (from 1, or from 0 when
    // `zeroAllowed`), else what is wrong. `previous` is the frame of the line before, which it may
    // not come before.
    static std::string readFrame(std::string_view word, std::uint64_t previous, std::uint64_t& frame,
                                 bool zeroAllowed = false);
    // Plays one event, as apply() does for each (reporting it with `fileName` and ending the run
    // when it cannot be played).
    static void play(const Event& event, const std::string& fileName, InputState& input, const CellResolver& cells);

private:
    std::string fileName_;
    std::vector<Event> events_;
    std::vector<std::pair<std::uint64_t, float>> frameTimes_;  // by frame
};

}  // namespace engine
