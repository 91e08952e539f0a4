/*
 * Reads a text script of timed input and plays it back by frame number. Parsing sorts its lines
 * into two lists, frame times and input events, and stops at the first bad line with a message
 * naming file and line. Both lists stay in frame order because a line may not go back to an
 * earlier frame, and the lookups during play rely on that for their binary searches.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>

#include "Api.h"
#include "DataFile.h"
#include "LineReader.h"

namespace engine {

namespace {

constexpr std::size_t kMaxScriptBytes = 16 << 20;

}  // namespace

// Returns an empty string on success, otherwise the reason. A frame equal to `previous` passes, so
// several lines can share one frame: 5, 5, 9 is accepted, 5, 3 is not.
std::string InputScript::readFrame(std::string_view word, std::uint64_t previous, std::uint64_t& frame,
                                   bool zeroAllowed) {
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), frame);
    // Checking `end` refuses words with a numeric start such as "12x", which from_chars would read
    // as 12.
    if (ec != std::errc() || end != word.data() + word.size())
        return "the frame " + engine::quoted(word) + " is not a whole number";
    if (frame == 0 && !zeroAllowed) return "frame 0 comes before the first frame (frames count from 1)";
    if (frame < previous)
        return "frame " + std::to_string(frame) + " comes after frame " + std::to_string(previous) +
               " (the lines go in frame order)";
    return "";
}

std::optional<InputScript> InputScript::parse(std::string_view text, const std::string& fileName, std::string& error) {
    InputScript script;
    script.fileName_ = fileName;
    LineReader lines(text, text.size());
    std::uint64_t previous = 0;
    for (std::string line; lines.next(line) == LineReader::Got::Line;) {
        // Cut before splitting into words, so a comment may also follow an event on its line.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        Words words(line);
        const std::string_view frameWord = words.next();
        if (frameWord.empty()) continue;  // blank or comment
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(lines.number()) + ": " + what;
            return std::nullopt;
        };
        Event e;
        e.line = static_cast<int>(lines.number());
        if (std::string why = readFrame(frameWord, previous, e.frame); !why.empty()) return fail(why);
        previous = e.frame;
        const std::string_view verb = words.next();
        if (verb.empty()) return fail("an event is missing after the frame number");
        if (std::string why = InputVerbs::read(verb, words, e); !why.empty()) return fail(why);
        // A frame time holds until the next one replaces it, while an event belongs to its own
        // frame only, hence the separate lists.
        if (auto dt = InputVerbs::frameTime(e)) script.frameTimes_.emplace_back(e.frame, *dt);
        else script.events_.push_back(e);
    }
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
    // Finds the first entry past `frame`; the one before it is in force. With entries at frames 10
    // and 50, frame 30 uses the first and frame 9 gets the fallback. Of two entries for one frame,
    // the later line wins.
    auto after = std::upper_bound(frameTimes_.begin(), frameTimes_.end(), frame,
                                  [](std::uint64_t f, const auto& entry) { return f < entry.first; });
    return after == frameTimes_.begin() ? fallback : std::prev(after)->second;
}

void InputScript::play(const Event& event, const std::string& fileName, InputState& input, const CellResolver& cells) {
    std::string why;
    if (InputVerbs::apply(event, input, cells, why)) return;
    Log::Error(fileName + ":" + std::to_string(event.line) + ": " + why);
    // The rest of the script was written for a board this run does not have.
    if (Engine::hasCurrent()) Engine::current().quit(2);
}

void InputScript::apply(std::uint64_t frame, InputState& input, const CellResolver& cells) const {
    Event key;
    key.frame = frame;
    // Only the frame is compared, so the range holds this frame's events in script order, or is
    // empty.
    auto [first, last] = std::equal_range(events_.begin(), events_.end(), key,
                                          [](const Event& a, const Event& b) { return a.frame < b.frame; });
    for (auto it = first; it != last; ++it) play(*it, fileName_, input, cells);
}

}  // namespace engine
