#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InputScript.h"

namespace engine {

// A recorded session: how it started and, frame by frame, its frame times and input. The text is
// an input script with a header in front and two more kinds of frame line:
//
//   lodestar-recording 1                 the format (first line)
//   version 0.1.0                        the game that recorded it
//   seed 1234                            the random seed the session used
//   screen 480 800                       the output's size in pixels at the start
//   option level 1                       a start option: a name and a JSON value, or a name alone
//   setting music "ON"                   a setting as the session first read it: "text", a number,
//                                        or none (absent)
//   cut 5001                             (sessions longer than the F9 ring) the first frame kept
//   1 dt 0.016666668                     the input script's lines: frame times and events
//   120 press 240 400
//   900 screen 1080 1920                 the output's size changed (a window resized)
//   30 check 9a3f00c2b1d4e5f6            the state fingerprint after that frame
//   41 fetched 3 text {"datas": []}      a download the game got in that frame: its number and
//   41 fetched 4 image 64 64             the text (escaped: \n, \t, \xNN, ...), the image's size
//   41 fetched 5 error HTTP 404          (the pixels are not kept) or what went wrong
//   5400 end                             the last frame of the session
//
// '#' starts a comment. A file without its end line was cut off (a crash, a copy cut short): it
// replays up to its last whole frame.
class Recording {
public:
    static constexpr int kFormat = 1;

    struct Option {
        std::string name;
        nlohmann::json value;  // null for a flag
    };
    struct Setting {
        std::string key;
        nlohmann::json value;  // a string, an integer, or null when the key was absent
    };

    // On failure returns nullopt with `error` as "file:line: what is wrong". `runningVersion` is the
    // game's own: a recording of another version may hold lines this one does not know, which
    // end the replay there instead of failing.
    static std::optional<Recording> parse(const std::string& text, const std::string& fileName,
                                          const std::string& runningVersion, std::string& error);
    static std::optional<Recording> load(const std::string& path, const std::string& runningVersion,
                                         std::string& error);

    const std::string& fileName() const { return fileName_; }
    const std::string& version() const { return version_; }
    std::uint32_t seed() const { return seed_; }
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    const std::vector<Option>& options() const { return options_; }
    const std::vector<Setting>& settings() const { return settings_; }
    // Above 1 when the recording starts in the middle of its session.
    std::uint64_t firstFrame() const { return firstFrame_; }
    // The last frame to replay: the end line's, or the last whole frame of a cut-off file.
    std::uint64_t lastFrame() const { return lastFrame_; }
    bool ended() const { return ended_; }
    // What the reader noticed (cut off, another version's lines): one sentence each, file named.
    const std::vector<std::string>& notes() const { return notes_; }

    // A settings store holding the values the session read, as it read them.
    std::unique_ptr<SettingsStore> settingsStore() const;
    float frameTime(std::uint64_t frame, float fallback) const { return input_.frameTime(frame, fallback); }
    void apply(std::uint64_t frame, InputState& input, const InputScript::CellResolver& cells) const {
        input_.apply(frame, input, cells);
    }
    // The downloads as the session got them: same answers in the same frames, no network. Images
    // come back as plain tiles of their recorded size.
    std::unique_ptr<Downloader> downloader() const;
    std::size_t fetchedCount() const { return fetched_.size(); }
    // The recording line of a download the game got in `frame`.
    static std::string fetchedLine(std::uint64_t frame, const Downloader::Result& result);

    // The state fingerprint recorded after `frame`, if any.
    std::optional<std::uint64_t> check(std::uint64_t frame) const;

    // Text helpers shared with the recorder: the shortest decimal that reads back as the same float.
    static std::string number(float v);

private:
    std::string fileName_;
    std::string version_;
    std::uint32_t seed_ = 0;
    int screenWidth_ = 0, screenHeight_ = 0;
    std::vector<Option> options_;
    std::vector<Setting> settings_;
    std::uint64_t firstFrame_ = 1, lastFrame_ = 0;
    bool ended_ = false;
    std::vector<std::string> notes_;
    InputScript input_;
    std::vector<std::pair<std::uint64_t, std::uint64_t>> checks_;  // by frame
    struct Fetched {
        std::uint64_t frame = 0;
        Downloader::Result result;
        int width = 0, height = 0;  // an image's
    };
    std::vector<Fetched> fetched_;  // by frame
};

}  // namespace engine
