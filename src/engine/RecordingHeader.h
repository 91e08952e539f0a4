#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// The lines of a recording that say how its session started, read one at a time: every line but
// the frame lines. They come first, but for the settings, each written when the session first
// read it.
//   lodestar-recording 1      the format (first line)      version 0.1.0    the game that recorded it
//   seed 1234                 the random seed              screen 480 800   the output's size at the start
//   option level 1            a start option: a name and a JSON value, or a name alone
//   setting music "ON"        a setting as first read: "text", a whole number, or none (absent)
//   cut 5001                  (a kept ring of a longer session) the first frame kept
class RecordingHeader {
public:
    static constexpr int kFormat = 1;

    struct Option {
        std::string name;
        nlohmann::json value;  // null for a flag
        int line = 0;          // in the file, for messages
    };
    struct Setting {
        std::string key;
        nlohmann::json value;  // a string, an integer, or null when the key was absent
    };

    // Reads a line whose first word, `word`, is not a frame number. "" when it is read; else what
    // is wrong, with `unknown` set when it is a line this version does not know at all (a newer
    // version's, which a replay of it may pass over).
    std::string read(std::string_view word, std::string_view line, int lineNo, bool& unknown);

    bool sawFormat = false, sawVersion = false, sawSeed = false;
    std::string version;
    std::uint32_t seed = 0;
    int screenWidth = 0, screenHeight = 0;
    std::vector<Option> options;
    std::vector<Setting> settings;
    std::uint64_t firstFrame = 1;  // above 1 when the recording starts in the middle of its session

private:
    std::string readValue(std::string_view word, std::string_view line, int lineNo);
    std::size_t keptBytes_ = 0;  // of the options and settings, which a file could make endless
};

}  // namespace engine
