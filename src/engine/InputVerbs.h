#pragma once
// The verbs of input scripts and recordings, in one table (InputVerbs.cpp): how each reads the
// words after its frame number, and what it does to the input the next step sees. A new verb is
// one row of that table.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "Engine.h"
#include "LineReader.h"

namespace engine {

// One event of a script or a recording: what happens to the input just before frame `frame`.
struct InputEvent {
    std::uint64_t frame = 0;
    std::uint8_t verb = 0;  // its row in the table
    float x = 0, y = 0;     // what the verb reads: a pixel, a board position, a size, a frame time or a
                            // key's or a button's code (x)
    int line = 0;           // of its file
};

class InputVerbs {
public:
    // Maps a board position to screen pixels (the play scene provides it); nullopt when there is none.
    using CellResolver = std::function<std::optional<Vec3>(int bx, int by)>;

    static bool known(std::string_view verb);
    // Reads `verb` and the words after it into `event` (frame and line already set); "" when they
    // are what it needs, else what is wrong, e.g. "\"press\" needs two numbers".
    static std::string read(std::string_view verb, Words& words, InputEvent& event);
    // The frame time a "dt" event gives from its frame on; nullopt for every other verb.
    static std::optional<float> frameTime(const InputEvent& event);
    // Plays `event` into `input`. False, with `error` saying why, when it cannot be played: a board
    // position with no cell in the scene.
    static bool apply(const InputEvent& event, InputState& input, const CellResolver& cells, std::string& error);
    // The lines of the key and button presses in `keys` and `buttons` (bits of Key and PadButton), each
    // starting with `framePrefix` ("120 "): "120 key enter\n120 button south\n".
    static std::string pressLines(const std::string& framePrefix, std::uint32_t keys, std::uint32_t buttons);
    // The verbs, for messages: "press, move, ...".
    static std::string names();
};

}  // namespace engine
