/*
 * Replays the frame lines of a recording: reach() moves to a frame and leaves its events, its
 * fingerprint and the frame time in force for the accessors. It pulls lines through readLine(),
 * which parses one into held_, and stops with the first line of a later frame still held. Download
 * answers go to the Downloads object registered in downloads_, which keeps them until finished()
 * is called. That call itself runs reach() for the current frame, so both sides share one reading
 * position.
 */
#include "RecordedFrames.h"

#include <algorithm>
#include <charconv>
#include <set>

#include "Api.h"
#include "DataFile.h"
#include "Engine.h"
#include "InputScript.h"
#include "SpriteLibrary.h"

namespace engine {

namespace {

// True when the whole of `s` is one number: "12" passes, "12x" fails because parsing stops before
// the end, and empty text fails too. `out` may be changed even on failure.
template <class T>
bool readNumber(std::string_view s, T& out, int base = 10) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

std::string readFetched(Words& words, RecordedFetch& f) {
    const std::string_view id = words.next(), kind = words.next();
    const std::string_view payload = words.rest();  // may hold spaces and '#'
    std::optional<std::string> bytes = unescaped(payload);
    bool ok = readNumber(id, f.result.id) && bytes;
    if (ok && kind == "text") {
        f.result.text = std::move(*bytes);
    } else if (ok && kind == "error") {
        f.result.error = std::move(*bytes);
        ok = !f.result.error.empty();
    } else if (ok && kind == "image") {
        Words size(payload);
        // The size is read from the raw payload and nothing may follow it. The limit bounds the
        // tile answer() builds to 4096 * 4096 * 4 bytes, 64 MiB, and a width above 0 is how
        // answer() knows an image.
        ok = readNumber(size.next(), f.width) && readNumber(size.next(), f.height) && size.done() && f.width > 0 &&
             f.height > 0 && f.width <= 4096 && f.height <= 4096;
    } else {
        ok = false;
    }
    if (!ok)
        return "\"fetched\" needs a download number, then text, image (width and height) or error and what it holds";
    return "";
}

}  // namespace

bool FrameLine::startsWith(std::string_view word) {
    return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string FrameLine::read(std::string_view line, int lineNo, std::uint64_t previous, FrameLine& out) {
    Words words(line);
    // A session that ended before its first frame has its check and end at frame 0.
    if (std::string why = InputScript::readFrame(words.next(), previous, out.frame, true); !why.empty()) return why;
    if (words.next() == "fetched") {
        out.kind = Kind::Fetched;
        out.fetched.frame = out.frame;
        return readFetched(words, out.fetched);
    }
    // Elsewhere '#' starts a comment.
    Words code(line.substr(0, line.find('#')));
    code.next();
    const std::string_view verb = code.next();
    if (verb.empty()) return "an event is missing after the frame number";
    if (verb == "check" || verb == "end") {
        out.kind = verb == "check" ? Kind::Check : Kind::End;
        if (out.kind == Kind::Check) {
            const std::string_view hash = code.next();
            // Sixteen hexadecimal digits fill 64 bits; shorter ones are taken as they are, so "ff"
            // gives 255.
            if (hash.size() > 16 || !readNumber(hash, out.check, 16))
                return "\"check\" needs a fingerprint of up to 16 hexadecimal digits";
        }
        if (std::string_view extra = code.next(); !extra.empty())
            return "unexpected " + engine::quoted(extra) + " at the end of the line";
        return "";
    }
    if (!InputVerbs::known(verb)) {
        out.kind = Kind::Unknown;
        out.verb = verb;
        return "";
    }
    // The kinds that may stand at frame 0 have returned by now, so this refuses input lines alone.
    if (out.frame == 0) return "frame 0 comes before the first frame (frames count from 1)";
    out.kind = Kind::Input;
    out.input.frame = out.frame;
    out.input.line = lineNo;
    return InputVerbs::read(verb, code, out.input);
}

RecordedFrames::RecordedFrames(std::unique_ptr<std::istream> in, std::string fileName, std::size_t lines)
    : in_(std::move(in)), fileName_(std::move(fileName)), lines_(lines) {
    reader_.emplace(*in_, kMaxLineBytes);
}

void RecordedFrames::rewind() {
    // The end-of-file flag left by an earlier pass must go, or reads through the stream would keep
    // failing after the seek.
    in_->clear();
    in_->rdbuf()->pubseekpos(0);
    reader_.emplace(*in_, kMaxLineBytes);
    linesRead_ = 0;
    held_.reset();
    frameTime_.reset();
    failed_ = false;
}

bool RecordedFrames::readLine() {
    // Header and blank lines count towards lines_ too, and failed_ stays set until rewind(), so
    // after a bad line the replay gets no more input.
    while (!failed_ && linesRead_ < lines_) {
        const LineReader::Got got = reader_->next(buffer_);
        if (got == LineReader::Got::End) return false;
        ++linesRead_;
        std::string why = got == LineReader::Got::TooLong ? "the line is too long" : "";
        FrameLine line;
        if (why.empty()) {
            Words words(buffer_);
            if (!FrameLine::startsWith(words.next())) continue;  // blank, a comment or a header line
            why = FrameLine::read(buffer_, static_cast<int>(reader_->number()), 0, line);
        }
        if (!why.empty()) {
            // The file was read whole before the replay began: it has changed since.
            Log::Error(fileName_ + ":" + std::to_string(reader_->number()) + ": " + why +
                       " (the recording changed while it was replayed; its input ends here)");
            failed_ = true;
            return false;
        }
        held_ = std::move(line);
        return true;
    }
    return false;
}

// Gives each request the answer the session got, in the frame it got it.
class RecordedFrames::Downloads : public Downloader {
public:
    // Registers with the frames so that reach() can hand answers over; the destructor clears the
    // pointer before this object lets go of its share in them.
    explicit Downloads(std::shared_ptr<RecordedFrames> frames) : frames_(std::move(frames)) {
        frames_->downloads_ = this;
    }
    ~Downloads() override { frames_->downloads_ = nullptr; }

    // Nothing is sent: requests and answers are matched by id alone, so the replayed game must
    // number its requests as the session did.
    void start(std::uint64_t id, const std::string&, Kind) override { started_.insert(id); }
    void cancel(std::uint64_t id) override {
        started_.erase(id);
        std::erase_if(ready_, [id](const RecordedFetch& f) { return f.result.id == id; });
    }
    // Only an answer to a request the game made is kept (once), so a file of endless answers takes
    // no more room than the requests the game has running.
    void take(RecordedFetch fetch) {
        const std::uint64_t id = fetch.result.id;
        if (!started_.count(id) ||
            std::any_of(ready_.begin(), ready_.end(), [id](const RecordedFetch& f) { return f.result.id == id; }))
            return;
        ready_.push_back(std::move(fetch));
    }
    std::vector<Result> finished() override {
        // The frame being stepped (the replay has read it), or without an engine the frame reached.
        const std::uint64_t frame = Engine::hasCurrent() ? Engine::current().frame() : frames_->reached();
        // May call take() on this object, so it has to run before ready_ is gone through.
        frames_->reach(frame);
        std::vector<Result> out;
        std::erase_if(ready_, [&](RecordedFetch& f) {
            if (f.frame > frame) return false;
            // erase() gives 1 for a request still running, so an answer goes out once; the entry
            // is dropped in either case.
            if (started_.erase(f.result.id)) out.push_back(answer(f));
            return true;
        });
        return out;
    }

private:
    static Result answer(RecordedFetch& f) {
        if (f.width > 0) {
            // The pixels were not kept: a plain lilac tile of the same size stands in.
            auto image = std::make_shared<Image>();
            image->width = f.width;
            image->height = f.height;
            image->rgba.resize(static_cast<std::size_t>(f.width) * static_cast<std::size_t>(f.height) * 4);
            for (std::size_t p = 0; p < image->rgba.size(); p += 4) {
                image->rgba[p] = 0xd0;
                image->rgba[p + 1] = 0xc4;
                image->rgba[p + 2] = 0xec;
                image->rgba[p + 3] = 0xff;
            }
            f.result.image = image;
        }
        return std::move(f.result);
    }

    std::shared_ptr<RecordedFrames> frames_;
    std::set<std::uint64_t> started_;
    std::vector<RecordedFetch> ready_;  // read, waiting for their frame
};

std::unique_ptr<Downloader> RecordedFrames::downloader(const std::shared_ptr<RecordedFrames>& frames) {
    return std::make_unique<Downloads>(frames);
}

// Moving forward several frames reads every line between: from 10 to 20 the events of 11 to 19 are
// dropped, but their frame times and downloads still count. Asking for the same frame again
// changes nothing.
void RecordedFrames::reach(std::uint64_t frame) {
    if (frame == reached_) return;
    if (frame < reached_) rewind();
    reached_ = frame;
    events_.clear();
    check_.reset();
    while (held_ || readLine()) {
        FrameLine& line = *held_;
        // The line stays in held_ for a later call, which starts with it before reading on.
        if (line.frame > frame) return;
        if (line.kind == FrameLine::Kind::Input) {
            if (auto dt = InputVerbs::frameTime(line.input)) frameTime_ = dt;
            else if (line.frame == frame && events_.size() < kMaxEventsPerFrame) events_.push_back(line.input);
        } else if (line.kind == FrameLine::Kind::Check) {
            if (line.frame == frame && !check_) check_ = line.check;
        } else if (line.kind == FrameLine::Kind::Fetched) {
            if (downloads_) downloads_->take(std::move(line.fetched));
        }
        // Marks the line as used; without this the loop would meet it again for ever. `line`
        // refers into held_ and must not be used after it.
        held_.reset();
    }
}

}  // namespace engine
