#pragma once
// The frame lines of a recording: reading one, and reading them in order as a replay reaches each
// frame, holding only that frame's, so that a recording of any length replays in the memory of one
// frame.
#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "InputVerbs.h"
#include "LineReader.h"
#include "Services.h"

namespace engine {

// A download as the session got it: the answer, and for an image its size (its pixels are not kept).
struct RecordedFetch {
    std::uint64_t frame = 0;
    Downloader::Result result;
    int width = 0, height = 0;
};

// One frame line, read:
//   120 press 240 400                    an input-script line (InputVerbs): an event or a frame time
//   30 check 9a3f00c2b1d4e5f6            the state fingerprint after that frame
//   41 fetched 3 text {"datas": []}      a download the game got in that frame: its number and the
//   41 fetched 4 image 64 64             text (escaped: \n, \t, \xNN, ...), the image's size or
//   41 fetched 5 error HTTP 404          what went wrong
//   5400 end                             the last frame of the session
struct FrameLine {
    enum class Kind { Input, Check, End, Fetched, Unknown };
    Kind kind = Kind::Input;
    std::uint64_t frame = 0;
    InputEvent input;         // Input
    std::uint64_t check = 0;  // Check
    RecordedFetch fetched;    // Fetched
    std::string verb;         // Unknown: the word this version does not know

    // Whether a line whose first word is `word` is a frame line.
    static bool startsWith(std::string_view word);
    // Reads `line` (number `lineNo` of its file), whose frame may not come before `previous`: ""
    // when it is a frame line (of a verb this version does not know, too), else what is wrong.
    static std::string read(std::string_view line, int lineNo, std::uint64_t previous, FrameLine& out);
};

class RecordedFrames {
public:
    // The longest line a recording may have (a download's escaped text is at most 1 MiB), and the
    // most events one frame may hold (a window records a few at most).
    static constexpr std::size_t kMaxLineBytes = std::size_t{4} << 20;
    static constexpr std::size_t kMaxEventsPerFrame = 64;

    // Reads `in` from its start, at most `lines` lines (the whole ones: a last line cut off is not).
    RecordedFrames(std::unique_ptr<std::istream> in, std::string fileName, std::size_t lines);

    // Reads on to `frame`; events(), frameTime() and check() are then that frame's. Frames are met
    // in order: an earlier frame than the last reads the file again from its start.
    void reach(std::uint64_t frame);
    const std::vector<InputEvent>& events() const { return events_; }
    std::optional<float> frameTime() const { return frameTime_; }  // the last at or before the frame
    std::optional<std::uint64_t> check() const { return check_; }
    const std::string& fileName() const { return fileName_; }
    std::uint64_t reached() const { return reached_; }

    // The downloads as the session got them, handed over as their lines are read: the same answers
    // in the same frames, no network. Images come back as plain tiles of their recorded size.
    static std::unique_ptr<Downloader> downloader(const std::shared_ptr<RecordedFrames>& frames);

private:
    class Downloads;
    bool readLine();  // the next frame line into held_; false at the end
    void rewind();

    std::unique_ptr<std::istream> in_;
    std::string fileName_;
    std::size_t lines_, linesRead_ = 0;
    std::optional<LineReader> reader_;
    std::string buffer_;
    std::optional<FrameLine> held_;  // read, and of a frame after the one reached
    std::uint64_t reached_ = 0;
    bool failed_ = false;
    std::vector<InputEvent> events_;
    std::optional<float> frameTime_;
    std::optional<std::uint64_t> check_;
    Downloads* downloads_ = nullptr;
};

}  // namespace engine
