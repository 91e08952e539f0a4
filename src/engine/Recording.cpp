/*
 * Opens a recorded session in two passes and then serves it frame by frame. The first pass feeds
 * whole lines from a LineReader to a Scan, which checks them, fills the Recording's own header and
 * remembers a few frame numbers and counts. Scan::finish then settles which frame the replay ends
 * at and which notes to show. After that the same stream is rewound and handed to RecordedFrames,
 * which is told to reach a frame before its time, input or check is taken.
 */
#include "Recording.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "DataFile.h"
#include "Engine.h"
#include "LineReader.h"
#include "SpriteLibrary.h"

namespace engine {

namespace {

// Hours of window play are tens of megabytes; anything far larger is not a recording.
constexpr std::size_t kMaxRecordingBytes = std::size_t{512} << 20;
// Notes about lines of another version passed over: the first few, then how many more.
constexpr std::size_t kMaxNotes = 10;

// The first read of a recording: every line checked in turn, only what the header says and a few
// counts kept.
class Scan {
public:
    // Keeps references to all three arguments, so they have to outlive the scan; what the header
    // lines say lands directly in the caller's header.
    Scan(const std::string& fileName, const std::string& runningVersion, RecordingHeader& header)
        : fileName_(fileName), running_(runningVersion), header_(header) {}

    // One whole line; false with `error` when it is wrong.
    bool line(std::string_view text, int lineNo, std::string& error);
    // After the last whole line (`partial`: a last line cut off, if any): the frames to replay.
    bool finish(const std::optional<std::string>& partial, std::uint64_t& lastFrame, bool& ended,
                std::vector<std::string>& notes, std::string& error);
    // Counts the fetched lines of the whole file, including those after the frame at which the
    // replay will stop.
    std::size_t fetched = 0;

private:
    bool frameLine(std::string_view text, int lineNo, std::string& error);
    bool unknown(const std::string& what, std::optional<std::uint64_t> frame, std::string& error);
    std::string at() const { return fileName_ + ":" + std::to_string(lineNo_) + ": "; }

    const std::string& fileName_;
    const std::string& running_;
    RecordingHeader& header_;
    int lineNo_ = 0;
    std::uint64_t lastMentioned_ = 0;  // the frame of the last frame line
    std::size_t eventsThere_ = 0;      // input events of that frame
    // Set by the first end line; a later one does not move it.
    std::optional<std::uint64_t> endFrame_;
    std::optional<std::uint64_t> stopBefore_;  // the first frame using an event this game does not know
    std::optional<std::string> unknownBeforeVersion_;  // judged once the version is known
    std::vector<std::string> notes_;
    std::size_t notesLeftOut_ = 0;
};

bool Scan::line(std::string_view text, int lineNo, std::string& error) {
    // Set before any check, since at() builds the position in the messages from it.
    lineNo_ = lineNo;
    Words words(text);
    const std::string_view word = words.next();
    // Blank lines and comments pass even ahead of the format line.
    if (word.empty() || word.front() == '#') return true;
    if (!header_.sawFormat && word != "lodestar-recording") {
        error = fileName_ + ": not a recording (it does not start with \"lodestar-recording " +
                std::to_string(RecordingHeader::kFormat) + "\")";
        return false;
    }
    if (FrameLine::startsWith(word)) return frameLine(text, lineNo, error);
    bool isUnknown = false;
    std::string why = header_.read(word, text, lineNo, isUnknown);
    if (why.empty()) return true;
    // Tolerance covers words the header does not know. A known word with a bad value, such as a
    // seed that is no number, fails whatever version wrote the file.
    if (isUnknown) return unknown(why, std::nullopt, error);
    error = at() + why;
    return false;
}

bool Scan::frameLine(std::string_view text, int lineNo, std::string& error) {
    FrameLine line;
    if (std::string why = FrameLine::read(text, lineNo, lastMentioned_, line); !why.empty()) {
        error = at() + why;
        return false;
    }
    // Lines of the same frame add up, and a new frame number starts the count again. The
    // comparison has to come before lastMentioned_ is overwritten.
    if (line.frame != lastMentioned_) eventsThere_ = 0;
    lastMentioned_ = line.frame;
    switch (line.kind) {
        case FrameLine::Kind::Input:
            // A frame time is not counted: the && skips the increment for it. The count goes up
            // before the comparison, so exactly kMaxEventsPerFrame events pass and the next one
            // fails.
            if (!InputVerbs::frameTime(line.input) && ++eventsThere_ > RecordedFrames::kMaxEventsPerFrame) {
                error = at() + "frame " + std::to_string(line.frame) + " has more than " +
                        std::to_string(RecordedFrames::kMaxEventsPerFrame) + " events (a session records a few)";
                return false;
            }
            break;
        case FrameLine::Kind::End:
            if (!endFrame_) endFrame_ = line.frame;
            break;
        case FrameLine::Kind::Fetched: ++fetched; break;
        case FrameLine::Kind::Unknown:
            // Passing the frame makes the replay stop before it, because leaving out an event of
            // unknown meaning would change what follows.
            return unknown("unknown event " + engine::quoted(line.verb) + " (" + InputVerbs::names() +
                               ", check, fetched, end)",
                           line.frame, error);
        case FrameLine::Kind::Check: break;
    }
    return true;
}

// A line this version does not know: wrong in a recording of this version; in another version's,
// a frame line ends the replay before its frame, and any other line is passed over.
bool Scan::unknown(const std::string& what, std::optional<std::uint64_t> frame, std::string& error) {
    if (header_.sawVersion && header_.version == running_) {
        error = at() + what;
        return false;
    }
    // Without a version line so far, it is open whether this is an error. The first such message
    // is kept with its position, and finish() fails with it if the version turns out to be the
    // running one.
    if (!header_.sawVersion && !unknownBeforeVersion_) unknownBeforeVersion_ = at() + what;
    if (frame) {
        // Keeps the lowest frame. No note is written here, as finish() writes a single one if the
        // replay gets that far.
        if (!stopBefore_ || *frame < *stopBefore_) stopBefore_ = *frame;
    } else if (notes_.size() < kMaxNotes) {
        // With 12 such lines, ten get a note of their own and finish() reports "2 more lines".
        notes_.push_back(at() + what + ": ignored");
    } else {
        ++notesLeftOut_;
    }
    return true;
}

bool Scan::finish(const std::optional<std::string>& partial, std::uint64_t& lastFrame, bool& ended,
                  std::vector<std::string>& notes, std::string& error) {
    // The checks run from the most basic to the most specific, and the first that applies gives
    // the message. `error` doubles as the flag below, so it has to come in empty.
    if (!header_.sawFormat) error = fileName_ + ": not a recording (it is empty)";
    else if (!header_.sawSeed) error = fileName_ + ": the recording has no seed line";
    else if (unknownBeforeVersion_ && header_.version == running_) error = *unknownBeforeVersion_;
    if (!error.empty()) return false;
    const bool otherVersion = header_.version != running_;
    if (otherVersion)
        notes.push_back(fileName_ + ": recorded by lodestar " +
                        (header_.version.empty() ? std::string("of an unknown version") : header_.version) +
                        ", this is lodestar " + running_ + ": replaying as far as it can");
    for (auto& n : notes_) notes.push_back(std::move(n));
    if (notesLeftOut_)
        notes.push_back(fileName_ + ": " + std::to_string(notesLeftOut_) +
                        " more lines this version does not know: ignored");
    if (endFrame_) {
        ended = true;
        lastFrame = *endFrame_;
    } else {
        // Frame lines are written before their frame runs, so every frame a whole line names ran.
        lastFrame = lastMentioned_;
        std::string where = "after frame " + std::to_string(lastMentioned_);
        if (partial) {
            // A number followed by another word was written in full. After a whole line of frame
            // 41, the cut line "43 pre" gives 42 as the last frame. A lone "4" may be the start of
            // a longer number, so it is not used, and the replay ends at 40: the cut line may have
            // belonged to frame 41.
            Words words(*partial);
            std::uint64_t frame = 0;
            const std::string_view first = words.next();
            // Frames run in order, so all those before the cut line's ran.
            if (!words.next().empty() && FrameLine::startsWith(first) &&
                std::from_chars(first.data(), first.data() + first.size(), frame).ec == std::errc() &&
                frame >= lastMentioned_ && frame > 0)
                lastFrame = frame - 1;
            else if (lastMentioned_ > 0)
                lastFrame = lastMentioned_ - 1;
            where = "in the middle of frame " + std::to_string(lastFrame + 1);
        }
        notes.push_back(fileName_ + ": the recording is cut off " + where +
                        " (it has no end line): replaying up to frame " + std::to_string(lastFrame) +
                        ", its last whole frame");
    }
    // Applies after the end line or the cut has set lastFrame, and can only lower it: an unknown
    // event in frame 50 of 5400 gives 49. `ended` still tells whether there was an end line.
    if (stopBefore_ && *stopBefore_ <= lastFrame) {
        lastFrame = *stopBefore_ - 1;
        notes.push_back(fileName_ + ": frame " + std::to_string(*stopBefore_) +
                        " holds an event this version does not know: replaying up to frame " + std::to_string(lastFrame));
    }
    return true;
}

}  // namespace

std::string Recording::number(float v) {
    char buf[32];
    // Without a precision argument to_chars gives the shortest text that reads back as the same
    // float, which takes well under 32 characters.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

// Takes over the stream, which must be seekable because it is read twice.
std::optional<Recording> Recording::read(std::unique_ptr<std::istream> in, const std::string& fileName,
                                         const std::string& runningVersion, std::string& error) {
    Recording r;
    r.fileName_ = fileName;
    Scan scan(fileName, runningVersion, r.header_);
    LineReader lines(*in, RecordedFrames::kMaxLineBytes);
    std::optional<std::string> partial;  // a last line without its line end was being written when the file was cut
    std::size_t wholeLines = 0;
    for (std::string line;;) {
        const LineReader::Got got = lines.next(line);
        if (got == LineReader::Got::End) break;
        if (got == LineReader::Got::TooLong) {
            error = fileName + ":" + std::to_string(lines.number()) + ": the line is longer than " +
                    std::to_string(RecordedFrames::kMaxLineBytes) + " bytes, which no recording's line is";
            return std::nullopt;
        }
        // This line is set aside unchecked, as its text may stop anywhere. Even a complete "5400
        // end" without its line end counts as cut off, and the replay then goes up to frame 5399.
        if (!lines.ended()) {
            partial = std::move(line);
            break;
        }
        ++wholeLines;
        if (!scan.line(line, static_cast<int>(lines.number()), error)) return std::nullopt;
    }
    if (!scan.finish(partial, r.lastFrame_, r.ended_, r.notes_, error)) return std::nullopt;
    r.fetchedCount_ = scan.fetched;
    // Reading to the end leaves the stream's end and fail flags set, and seeking through the
    // buffer does not reset them. Without clear() the second pass would read nothing.
    in->clear();
    in->rdbuf()->pubseekpos(0);
    r.frames_ = std::make_shared<RecordedFrames>(std::move(in), fileName, wholeLines);
    return r;
}

// The stream holds its own copy of `text`, so the caller's string need not outlive the call.
std::optional<Recording> Recording::parse(const std::string& text, const std::string& fileName,
                                          const std::string& runningVersion, std::string& error) {
    return read(std::make_unique<std::istringstream>(text), fileName, runningVersion, error);
}

std::optional<Recording> Recording::load(const std::string& path, const std::string& runningVersion,
                                         std::string& error) {
    auto file = openDataFile(path, kMaxRecordingBytes, error);
    if (!file) {
        // openDataFile's reason is used as the end of a sentence that starts with the path and
        // "the recording".
        error = path + ": the recording " + error;
        return std::nullopt;
    }
    return read(std::make_unique<std::ifstream>(std::move(*file)), path, runningVersion, error);
}

// Uses the fallback when the recording holds no time for this frame. Like apply() and check(), it
// moves to the frame itself, so none of the three depends on another having been called first.
float Recording::frameTime(std::uint64_t frame, float fallback) {
    frames_->reach(frame);
    return frames_->frameTime().value_or(fallback);
}

void Recording::apply(std::uint64_t frame, InputState& input, const InputScript::CellResolver& cells) {
    frames_->reach(frame);
    for (const InputEvent& e : frames_->events()) InputScript::play(e, fileName_, input, cells);
}

std::optional<std::uint64_t> Recording::check(std::uint64_t frame) {
    frames_->reach(frame);
    return frames_->check();
}

std::unique_ptr<SettingsStore> Recording::settingsStore() const {
    auto store = std::make_unique<MemorySettings>();
    // A null value is a key the session found absent, so nothing is stored and the getters report
    // it absent again. Reading an integer as int loses nothing, since RecordingHeader refuses
    // settings outside int's range.
    for (auto& s : header_.settings) {
        if (s.value.is_string()) store->setString(s.key, s.value.get<std::string>());
        else if (s.value.is_number_integer()) store->setInt(s.key, s.value.get<int>());
    }
    return store;
}

// An error takes precedence over an image, and an image over text. Of an image only the size is
// written: download 3 arriving in frame 41 with 64 x 32 pixels becomes "41 fetched 3 image 64 32".
std::string Recording::fetchedLine(std::uint64_t frame, const Downloader::Result& result) {
    std::string line = std::to_string(frame) + " fetched " + std::to_string(result.id) + " ";
    if (!result.error.empty()) line += "error " + escaped(result.error, result.error.size());
    else if (result.image)
        line += "image " + std::to_string(result.image->width) + " " + std::to_string(result.image->height);
    else line += "text " + escaped(result.text, result.text.size());
    return line + "\n";
}

}  // namespace engine
