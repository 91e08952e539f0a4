#pragma once
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "InputScript.h"
#include "RecordedFrames.h"
#include "RecordingHeader.h"

namespace engine {

// A recorded session: how it started and, frame by frame, its frame times and input. The text is
// the header (RecordingHeader: format, version, seed, screen, options, settings, cut) and the
// frame lines (RecordedFrames: an input script's lines, checks, downloads and the end), in frame
// order:
//
//   lodestar-recording 1
//   version 0.1.0
//   seed 1234
//   screen 480 800
//   option level 1
//   setting music "ON"
//   1 dt 0.016666668
//   120 press 240 400
//   30 check 9a3f00c2b1d4e5f6
//   41 fetched 3 text {"datas": []}
//   5400 end
//
// '#' starts a comment. A file without its end line was cut off (a crash, a copy cut short): it
// replays up to its last whole frame. The file is read through once when it is opened (every line
// checked, nothing kept but the header), then frame by frame as the replay reaches each frame.
class Recording {
public:
    static constexpr int kFormat = RecordingHeader::kFormat;
    using Option = RecordingHeader::Option;
    using Setting = RecordingHeader::Setting;

    // On failure returns nullopt with `error` as "file:line: what is wrong". `runningVersion` is the
    // game's own: a recording of another version may hold lines this one does not know, which
    // end the replay there instead of failing.
    static std::optional<Recording> parse(const std::string& text, const std::string& fileName,
                                          const std::string& runningVersion, std::string& error);
    static std::optional<Recording> load(const std::string& path, const std::string& runningVersion,
                                         std::string& error);

    const std::string& fileName() const { return fileName_; }
    const std::string& version() const { return header_.version; }
    std::uint32_t seed() const { return header_.seed; }
    int screenWidth() const { return header_.screenWidth; }
    int screenHeight() const { return header_.screenHeight; }
    const std::vector<Option>& options() const { return header_.options; }
    const std::vector<Setting>& settings() const { return header_.settings; }
    // Above 1 when the recording starts in the middle of its session.
    std::uint64_t firstFrame() const { return header_.firstFrame; }
    // The last frame to replay: the end line's, or the last whole frame of a cut-off file.
    std::uint64_t lastFrame() const { return lastFrame_; }
    bool ended() const { return ended_; }
    // What the reader noticed (cut off, another version's lines): one sentence each, file named.
    const std::vector<std::string>& notes() const { return notes_; }

    // A settings store holding the values the session read, as it read them.
    std::unique_ptr<SettingsStore> settingsStore() const;
    // The frame's time, input and state fingerprint, read as the replay reaches the frame (frames
    // are asked for in order; an earlier one reads the file again).
    float frameTime(std::uint64_t frame, float fallback);
    void apply(std::uint64_t frame, InputState& input, const InputScript::CellResolver& cells);
    std::optional<std::uint64_t> check(std::uint64_t frame);
    // The downloads as the session got them: same answers in the same frames, no network. Images
    // come back as plain tiles of their recorded size.
    std::unique_ptr<Downloader> downloader() const { return RecordedFrames::downloader(frames_); }
    std::size_t fetchedCount() const { return fetchedCount_; }
    // The recording line of a download the game got in `frame`.
    static std::string fetchedLine(std::uint64_t frame, const Downloader::Result& result);

    // Text helpers shared with the recorder: the shortest decimal that reads back as the same float.
    static std::string number(float v);

private:
    static std::optional<Recording> read(std::unique_ptr<std::istream> in, const std::string& fileName,
                                         const std::string& runningVersion, std::string& error);

    std::string fileName_;
    RecordingHeader header_;
    std::uint64_t lastFrame_ = 0;
    bool ended_ = false;
    std::vector<std::string> notes_;
    std::size_t fetchedCount_ = 0;
    std::shared_ptr<RecordedFrames> frames_;
};

}  // namespace engine
