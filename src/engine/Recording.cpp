/*
 * Reads recording text back into a Recording and supplies what a replay needs from it: the input,
 * a settings store, a downloader that gives the recorded answers, and the fingerprints to compare.
 * parse first finds the version, then sorts each line by its first words and passes the input
 * events on to InputScript as text. Afterwards it orders the checks and answers by frame, which
 * check and the replay downloader rely on, and works out the last frame to replay. Problems that
 * stop parsing go to `error`, while those it can live with become notes.
 */
#include "Recording.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>
#include <sstream>

#include "DataFile.h"
#include "Engine.h"
#include "SpriteLibrary.h"

namespace engine {

namespace {

// Tells frame lines from header lines by their first word; the empty string needs its own test
// because all_of is true for it.
bool allDigits(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Succeeds only when the number fills the whole string: 12x, an empty string and a value too large
// for T all fail. After a false return `out` may still have changed, as 12x leaves 12 in it.
template <class T>
bool readNumber(const std::string& s, T& out, int base = 10) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out, base);
    return ec == std::errc() && end == s.data() + s.size();
}

// The words an input script knows after a frame number; a recording adds "check" and "end".
const std::set<std::string> kScriptVerbs = {"press", "move", "release", "press-cell", "move-cell",
                                            "release-cell", "back", "dt", "screen"};

// Carriage returns count as blanks, so header values from a file with CRLF line ends come out
// without them.
std::string trim(const std::string& s) {
    auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

}  // namespace

std::string Recording::number(float v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : "0";
}

std::optional<Recording> Recording::parse(const std::string& text, const std::string& fileName,
                                          const std::string& runningVersion, std::string& error) {
    Recording r;
    r.fileName_ = fileName;
    std::vector<std::string> lines;
    {
        std::istringstream in(text);
        std::string line;
        while (std::getline(in, line)) lines.push_back(line);
    }
    // A last line without its newline was being written when the file was cut.
    std::optional<std::string> partial;
    // The cut line is taken out of `lines` so that the loop does not refuse half a word; it serves
    // below only to work out the last whole frame.
    if (!text.empty() && text.back() != '\n' && !lines.empty()) {
        partial = lines.back();
        lines.pop_back();
    }

    auto at = [&](std::size_t i) { return fileName + ":" + std::to_string(i + 1) + ": "; };
    // The version line decides how lines this game does not know are treated.
    for (auto& line : lines) {
        // Runs ahead of the main loop because a line of an unknown kind may stand before the
        // version line. The first version line counts.
        std::istringstream ls(line);
        std::string key;
        if (ls >> key && key == "version") {
            std::string rest;
            std::getline(ls, rest);
            r.version_ = trim(rest);
            break;
        }
    }
    const bool otherVersion = r.version_ != runningVersion;
    std::optional<std::uint64_t> stopBefore;  // the first frame using an event this game does not know
    // Returns false with `error` set when the recording comes from this same version, where an
    // unknown word is a mistake. For another version it returns true: an event lowers stopBefore
    // to the earliest such frame, and a header line becomes a note.
    auto unknown = [&](std::size_t i, const std::string& what, std::optional<std::uint64_t> frame) {
        if (!otherVersion) {
            error = at(i) + what;
            return false;
        }
        if (frame) {
            if (!stopBefore || *frame < *stopBefore) stopBefore = *frame;
        } else {
            r.notes_.push_back(at(i) + what + ": ignored");
        }
        return true;
    };

    std::string script;  // the input-script lines, other lines left blank so line numbers hold
    bool sawFormat = false, sawSeed = false;
    std::uint64_t lastMentioned = 0;
    std::optional<std::uint64_t> endFrame;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        std::string code = line.substr(0, line.find('#'));
        std::istringstream ls(code);
        std::string word;
        if (!(ls >> word)) {
            script += "\n";
            continue;
        }
        if (!sawFormat && word != "lodestar-recording") {
            error = fileName + ": not a recording (it does not start with \"lodestar-recording " +
                    std::to_string(kFormat) + "\")";
            return std::nullopt;
        }
        if (allDigits(word)) {
            std::uint64_t frame = 0;
            std::string verb;
            if (!readNumber(word, frame)) {
                error = at(i) + "the frame \"" + word + "\" is too large";
                return std::nullopt;
            }
            ls >> verb;
            if (verb == "fetched") {
                // The text runs to the end of the line: '#' may be part of it.
                std::istringstream fs(line.substr(line.find("fetched") + 7));
                std::string id, kind;
                Fetched f;
                f.frame = frame;
                fs >> id >> kind;
                std::string payload;
                std::getline(fs, payload);
                // Just the one separating space goes; further spaces belong to the text.
                if (!payload.empty() && payload.front() == ' ') payload.erase(0, 1);
                std::optional<std::string> bytes = unescaped(payload);
                bool ok = readNumber(id, f.result.id) && bytes;
                if (ok && kind == "text") {
                    f.result.text = std::move(*bytes);
                } else if (ok && kind == "error") {
                    f.result.error = std::move(*bytes);
                    // An empty error is refused, because fetchedLine takes an empty error field to
                    // mean that the download did not fail.
                    ok = !f.result.error.empty();
                } else if (ok && kind == "image") {
                    std::istringstream ws(payload);
                    std::string w, h, extra;
                    // The limit of 4096 a side bounds the tile a replay makes: at 4 bytes a pixel
                    // the largest takes 67,108,864 bytes.
                    ok = (ws >> w >> h) && !(ws >> extra) && readNumber(w, f.width) && readNumber(h, f.height) &&
                         f.width > 0 && f.height > 0 && f.width <= 4096 && f.height <= 4096;
                } else {
                    ok = false;
                }
                if (!ok) {
                    error = at(i) + "\"fetched\" needs a download number, then text, image (width and height) or "
                                    "error and what it holds";
                    return std::nullopt;
                }
                r.fetched_.push_back(std::move(f));
                script += "\n";
            } else if (verb == "check" || verb == "end") {
                std::string value, extra;
                if (verb == "check") {
                    std::uint64_t hash = 0;
                    if (!(ls >> value) || !readNumber(value, hash, 16)) {
                        error = at(i) + "\"check\" needs a fingerprint of up to 16 hexadecimal digits";
                        return std::nullopt;
                    }
                    r.checks_.emplace_back(frame, hash);
                } else if (!endFrame) {
                    // The first end line counts; a later one is accepted and changes nothing.
                    endFrame = frame;
                }
                if (ls >> extra) {
                    error = at(i) + "unexpected \"" + extra + "\" at the end of the line";
                    return std::nullopt;
                }
                script += "\n";
            } else if (kScriptVerbs.count(verb) || verb.empty()) {
                script += line + "\n";  // the input script reports what is wrong with it
            } else {
                if (!unknown(i, "unknown event \"" + verb + "\"", frame)) return std::nullopt;
                script += "\n";
            }
            // The maximum is kept, so frame lines out of order still give the highest frame; check
            // and fetched lines count too.
            lastMentioned = std::max(lastMentioned, frame);
            continue;
        }

        std::string rest;
        std::getline(ls, rest);
        rest = trim(rest);
        script += "\n";
        auto fail = [&](const std::string& what) {
            error = at(i) + what;
            return std::nullopt;
        };
        if (word == "lodestar-recording") {
            if (sawFormat) return fail("a second \"lodestar-recording\" line");
            int format = 0;
            if (!readNumber(rest, format)) return fail("the format \"" + rest + "\" is not a whole number");
            if (format != kFormat)
                return fail("recording format " + rest + ", but this game reads format " + std::to_string(kFormat));
            sawFormat = true;
        } else if (word == "version") {
            // read before the loop
        } else if (word == "seed") {
            if (!readNumber(rest, r.seed_)) return fail("the seed \"" + rest + "\" is not a whole number");
            sawSeed = true;
        } else if (word == "screen") {
            std::istringstream ws(rest);
            std::string w, h, extra;
            if (!(ws >> w >> h) || (ws >> extra) || !readNumber(w, r.screenWidth_) || !readNumber(h, r.screenHeight_) ||
                r.screenWidth_ <= 0 || r.screenHeight_ <= 0)
                return fail("\"screen\" needs a width and a height in pixels");
        } else if (word == "cut") {
            if (!readNumber(rest, r.firstFrame_) || r.firstFrame_ == 0)
                return fail("\"cut\" needs the first frame kept");
        } else if (word == "option" || word == "setting") {
            // The value is JSON and runs to the end of the line: '#' may be part of a text.
            std::string whole = line.substr(line.find(word) + word.size());
            std::istringstream ws(whole);
            std::string name;
            ws >> name;
            std::string value;
            std::getline(ws, value);
            value = trim(value);
            if (name.empty()) return fail("\"" + word + "\" needs a name");
            if (word == "setting" && value.empty()) return fail("setting \"" + name + "\" needs a value (or none)");
            nlohmann::json v = nullptr;
            // Null stands for an option without a value and for a setting the session looked up
            // and did not find, which is written as none.
            if (!value.empty() && !(word == "setting" && value == "none")) {
                v = nlohmann::json::parse(value, nullptr, false);
                if (v.is_discarded()) return fail("the value of " + word + " \"" + name + "\" is not valid JSON");
            }
            if (word == "option") {
                r.options_.push_back({name, v});
            } else {
                // These are the kinds settingsStore can put back; true or 1.5 is refused here,
                // since it would be silently left out there.
                if (!v.is_null() && !v.is_string() && !v.is_number_integer())
                    return fail("setting \"" + name + "\" needs \"text\", a whole number or none");
                if (v.is_number_integer() && (v.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                              v.get<std::int64_t>() > std::numeric_limits<int>::max()))
                    return fail("setting \"" + name + "\" is out of range");
                r.settings_.push_back({name, v});
            }
        } else if (!unknown(i, "unknown line \"" + word + "\"", std::nullopt)) {
            return std::nullopt;
        }
    }
    if (!sawFormat) {
        error = fileName + ": not a recording (it is empty)";
        return std::nullopt;
    }
    if (!sawSeed) {
        error = fileName + ": the recording has no seed line";
        return std::nullopt;
    }

    auto script_ = InputScript::parse(script, fileName, error);
    if (!script_) return std::nullopt;
    r.input_ = std::move(*script_);
    // check does a binary search in this list, so it must be in order. The answers get a stable
    // sort so that those of one frame stay in file order.
    std::sort(r.checks_.begin(), r.checks_.end());
    std::stable_sort(r.fetched_.begin(), r.fetched_.end(), [](auto& a, auto& b) { return a.frame < b.frame; });

    if (endFrame) {
        r.ended_ = true;
        r.lastFrame_ = *endFrame;
    } else {
        // Frame lines are written before their frame runs, so every frame a whole line names ran.
        r.lastFrame_ = lastMentioned;
        std::string where = "after frame " + std::to_string(lastMentioned);
        if (partial) {
            // The second word shows that the frame number is complete: a bare 12 may be the start
            // of 120. A cut line "120 press 3" after whole lines up to 119 means that frame 119
            // ran, so the replay ends there. If the number cannot be used, the cut line may belong
            // to lastMentioned itself, and the replay stops one frame earlier.
            std::istringstream ps(*partial);
            std::string first, second;
            std::uint64_t frame = 0;
            // Frames run in order, so all those before the cut line's ran.
            if (ps >> first >> second && allDigits(first) && readNumber(first, frame) && frame >= lastMentioned &&
                frame > 0)
                r.lastFrame_ = frame - 1;
            else if (lastMentioned > 0)
                r.lastFrame_ = lastMentioned - 1;
            where = "in the middle of frame " + std::to_string(r.lastFrame_ + 1);
        }
        r.notes_.push_back(fileName + ": the recording is cut off " + where +
                           " (it has no end line): replaying up to frame " + std::to_string(r.lastFrame_) +
                           ", its last whole frame");
    }
    // An unknown event after the last frame changes nothing. One in frame 500 of 900 ends the
    // replay at 499, because from there on the input would differ from the session's.
    if (stopBefore && *stopBefore <= r.lastFrame_) {
        r.lastFrame_ = *stopBefore - 1;
        r.notes_.push_back(fileName + ": frame " + std::to_string(*stopBefore) +
                           " holds an event this version does not know: replaying up to frame " +
                           std::to_string(r.lastFrame_));
    }
    if (otherVersion)
        r.notes_.insert(r.notes_.begin(), fileName + ": recorded by lodestar " +
                                              (r.version_.empty() ? std::string("of an unknown version") : r.version_) +
                                              ", this is lodestar " + runningVersion + ": replaying as far as it can");
    return r;
}

std::optional<Recording> Recording::load(const std::string& path, const std::string& runningVersion,
                                         std::string& error) {
    // Hours of window play are tens of megabytes; anything far larger is not a recording.
    auto text = readDataFile(path, std::size_t(512) << 20, error);
    if (!text) {
        error = path + ": the recording " + error;
        return std::nullopt;
    }
    return parse(*text, path, runningVersion, error);
}

// Null entries are left out, so a replayed game finds those keys missing, just as the session did.
std::unique_ptr<SettingsStore> Recording::settingsStore() const {
    auto store = std::make_unique<MemorySettings>();
    for (auto& s : settings_) {
        if (s.value.is_string()) store->setString(s.key, s.value.get<std::string>());
        else if (s.value.is_number_integer()) store->setInt(s.key, s.value.get<int>());
    }
    return store;
}

// The order of the tests decides: an error wins over an image, and an image over text. Of an image
// only the width and height are written, so its pixels are not in the recording.
std::string Recording::fetchedLine(std::uint64_t frame, const Downloader::Result& result) {
    std::string line = std::to_string(frame) + " fetched " + std::to_string(result.id) + " ";
    if (!result.error.empty()) line += "error " + escaped(result.error, result.error.size());
    else if (result.image)
        line += "image " + std::to_string(result.image->width) + " " + std::to_string(result.image->height);
    else line += "text " + escaped(result.text, result.text.size());
    return line + "\n";
}

namespace {

// Gives each request the answer the session got, in the frame it got it.
class RecordedDownloads : public Downloader {
public:
    struct Answer {
        std::uint64_t frame;
        Result result;
        int width, height;
    };
    explicit RecordedDownloads(std::vector<Answer> answers) : answers_(std::move(answers)) {}

    // Answers are matched by id alone and the address is not looked at, so a replayed game must
    // give its requests the same ids as the session did.
    void start(std::uint64_t id, const std::string&, Kind) override { started_.insert(id); }
    void cancel(std::uint64_t id) override { started_.erase(id); }
    // Hands out the answers whose frame has come and moves next_ past them for good, which needs
    // them in frame order. An answer is dropped if its request was not started by then or was
    // cancelled. With answers at frames 10 and 25, a call at frame 12 gives the first and leaves
    // next_ at the second.
    std::vector<Result> finished() override {
        std::vector<Result> out;
        const std::uint64_t frame = Engine::hasCurrent() ? Engine::current().frame() : 0;
        for (; next_ < answers_.size() && answers_[next_].frame <= frame; ++next_) {
            Answer& a = answers_[next_];
            if (!started_.erase(a.result.id)) continue;
            if (a.width > 0) {
                // The pixels were not kept: a plain lilac tile of the same size stands in.
                auto image = std::make_shared<Image>();
                image->width = a.width;
                image->height = a.height;
                image->rgba.resize(static_cast<std::size_t>(a.width) * static_cast<std::size_t>(a.height) * 4);
                for (std::size_t p = 0; p < image->rgba.size(); p += 4) {
                    image->rgba[p] = 0xd0;
                    image->rgba[p + 1] = 0xc4;
                    image->rgba[p + 2] = 0xec;
                    image->rgba[p + 3] = 0xff;
                }
                a.result.image = image;
            }
            out.push_back(std::move(a.result));
        }
        return out;
    }

private:
    std::vector<Answer> answers_;
    std::size_t next_ = 0;
    std::set<std::uint64_t> started_;
};

}  // namespace

// Copies the answers, so the recording stays whole and can supply another downloader later.
std::unique_ptr<Downloader> Recording::downloader() const {
    std::vector<RecordedDownloads::Answer> answers;
    for (auto& f : fetched_) answers.push_back({f.frame, f.result, f.width, f.height});
    return std::make_unique<RecordedDownloads>(std::move(answers));
}

// Pairing the frame with 0, the smallest fingerprint, makes lower_bound land on the first entry
// for that frame. With checks at 30 and 60, asking for 45 lands on 60, which does not match, so
// the result is nullopt.
std::optional<std::uint64_t> Recording::check(std::uint64_t frame) const {
    auto it = std::lower_bound(checks_.begin(), checks_.end(), std::make_pair(frame, std::uint64_t(0)));
    if (it == checks_.end() || it->first != frame) return std::nullopt;
    return it->second;
}

}  // namespace engine
