/*
 * Turns a text of timed input events into two lists ordered by frame and plays them back into an
 * InputState. Parsing goes line by line and gives up at the first bad one, naming the file and
 * line in the error. The sorting at its end is what lets frameTime and apply use binary search.
 * Playback never clears pressed, released or back, so they stay set until the caller resets them.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "Api.h"
#include "DataFile.h"

namespace engine {

namespace {

// Lines end with a line feed, a carriage return and a line feed, or a bare carriage return.
std::vector<std::string> splitLines(const std::string& text) {
    // Starts with one empty line, so an empty text still gives one line, and a final line end adds
    // an empty one that parse skips.
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            // Skips the second half of a pair; counted as two ends, it would put the line numbers
            // in error messages off.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.emplace_back();
        } else {
            lines.back() += c;
        }
    }
    return lines;
}

constexpr std::size_t kMaxScriptBytes = 16 << 20;
constexpr float kMaxCell = 1e6f;  // far past any board, well inside an int
constexpr int kMaxOutput = 16384;  // pixels a side: larger than any display

}  // namespace

std::optional<InputScript> InputScript::parse(const std::string& text, const std::string& fileName,
                                              std::string& error) {
    InputScript script;
    int lineNo = 0;
    for (std::string& line : splitLines(text)) {
        ++lineNo;
        // The cut may fall anywhere in the line, so a comment can also follow an event.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::string frameText, verb;
        if (!(ls >> frameText)) continue;  // blank or comment
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lineNo) + ": " + what;
            return std::nullopt;
        };
        Event e;
        e.line = lineNo;
        const char* end = frameText.data() + frameText.size();
        auto [ptr, ec] = std::from_chars(frameText.data(), end, e.frame);
        // Parsing "12x" succeeds with 12 and stops at the x, so the end position must be checked
        // as well as the error code.
        if (ec != std::errc() || ptr != end) return fail("the frame " + quoted(frameText) + " is not a whole number");
        if (e.frame == 0) return fail("frame 0 comes before the first frame (frames count from 1)");
        if (!(ls >> verb)) return fail("an event is missing after the frame number");
        if (verb == "dt") {
            std::string seconds, extra;
            if (!(ls >> seconds)) return fail("\"dt\" needs a frame time in seconds");
            float dt = 0;
            auto [stop, bad] = std::from_chars(seconds.data(), seconds.data() + seconds.size(), dt);
            // Written as a negated range so that NaN, which fails both comparisons, is rejected
            // too.
            if (bad != std::errc() || stop != seconds.data() + seconds.size() || !(dt > 0 && dt <= 1))
                return fail("the frame time " + quoted(seconds) + " is not a number of seconds above 0 and at most 1");
            if (ls >> extra) return fail("unexpected " + quoted(extra) + " at the end of the line");
            // Frame times go in a list of their own because each holds until the next one, while
            // an event belongs to a single frame.
            script.frameTimes_.emplace_back(e.frame, dt);
            continue;
        }
        if (verb == "back") {
            e.kind = Event::Kind::Back;
        } else if (verb == "screen") {
            e.kind = Event::Kind::Output;
            int w = 0, h = 0;
            if (!(ls >> w >> h) || w < 1 || h < 1 || w > kMaxOutput || h > kMaxOutput)
                return fail("\"screen\" needs a width and a height in pixels (1 to " + std::to_string(kMaxOutput) + ")");
            // A float holds whole numbers of this size exactly, so apply gets the same width and
            // height back.
            e.x = static_cast<float>(w);
            e.y = static_cast<float>(h);
        } else {
            std::string base = verb;
            // "press-cell" becomes "press" with the cell flag set; a bare "-cell" is too short to
            // be cut and ends as an unknown event.
            if (base.size() > 5 && base.compare(base.size() - 5, 5, "-cell") == 0) {
                e.cell = true;
                base.resize(base.size() - 5);
            }
            if (base == "press") e.kind = Event::Kind::Press;
            else if (base == "move") e.kind = Event::Kind::Move;
            else if (base == "release") e.kind = Event::Kind::Release;
            else return fail("unknown event " + quoted(verb) + " (press, move, release, their -cell forms, back, screen)");
            if (!(ls >> e.x >> e.y) || !std::isfinite(e.x) || !std::isfinite(e.y))
                return fail(quoted(verb) + " needs two numbers");
            // Whole numbers within this bound make the casts to int in apply exact and free of
            // overflow.
            if (e.cell && (e.x != std::floor(e.x) || e.y != std::floor(e.y) || std::fabs(e.x) > kMaxCell ||
                           std::fabs(e.y) > kMaxCell))
                return fail(quoted(verb) + " needs a board position: two whole numbers, column and row");
        }
        std::string extra;
        if (ls >> extra) return fail("unexpected " + quoted(extra) + " at the end of the line");
        script.events_.push_back(e);
    }
    auto byFrame = [](const auto& a, const auto& b) { return a.frame < b.frame; };
    // The sort must be stable: events of one frame keep their order in the file, so a press
    // written before a release is also applied before it.
    std::stable_sort(script.events_.begin(), script.events_.end(), byFrame);
    std::stable_sort(script.frameTimes_.begin(), script.frameTimes_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
    auto text = readDataFile(path, kMaxScriptBytes, error);
    if (!text) {
        error = path + ": the input script " + error;
        return std::nullopt;
    }
    return parse(*text, path, error);
}

float InputScript::frameTime(std::uint64_t frame, float fallback) const {
    // Finds the first entry past the frame; the one before it is in force. With entries at 10 and
    // 20, frame 15 uses the first and frame 9 the fallback. Of two entries for the same frame, the
    // later in the file wins.
    auto after = std::upper_bound(frameTimes_.begin(), frameTimes_.end(), frame,
                                  [](std::uint64_t f, const auto& entry) { return f < entry.first; });
    return after == frameTimes_.begin() ? fallback : std::prev(after)->second;
}

void InputScript::apply(std::uint64_t frame, InputState& input, const CellResolver& cells) const {
    // Only the frame of this key is compared; it serves to find the run of events for that frame.
    Event key;
    key.frame = frame;
    auto [first, last] = std::equal_range(events_.begin(), events_.end(), key,
                                          [](const Event& a, const Event& b) { return a.frame < b.frame; });
    for (auto it = first; it != last; ++it) {
        const Event& e = *it;
        if (e.kind == Event::Kind::Back) {
            input.back = true;
            continue;
        }
        if (e.kind == Event::Kind::Output) {
            input.outputWidth = static_cast<int>(e.x);
            input.outputHeight = static_cast<int>(e.y);
            continue;
        }
        Vec3 p{e.x, e.y, 0};
        if (e.cell) {
            // Without a resolver, a cell event counts as unresolved. It is then logged and dropped
            // whole, leaving the pointer and the button flags as they were.
            auto resolved = cells ? cells(static_cast<int>(e.x), static_cast<int>(e.y)) : std::nullopt;
            if (!resolved) {
                Log::Error("input script line " + std::to_string(e.line) + ": no board cell (" +
                           std::to_string(static_cast<int>(e.x)) + ", " + std::to_string(static_cast<int>(e.y)) +
                           ") in this scene");
                continue;
            }
            p = *resolved;
        }
        // Every event that gets here moves the pointer, which is all a move does. A press and then
        // a release in one frame leave pressed and released both true and held false.
        input.pointer = p;
        if (e.kind == Event::Kind::Press) {
            input.pressed = true;
            input.held = true;
        } else if (e.kind == Event::Kind::Release) {
            input.released = true;
            input.held = false;
        }
    }
}

}  // namespace engine
