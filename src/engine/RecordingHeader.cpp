/*
 * Turns the header lines of a recording into fields, one line per call. read() chooses by the
 * first word and passes options and settings on to readValue(), because their JSON values need
 * different treatment from the plain ones. An empty string means success and any other text is the
 * message to show. The saw flags let the caller check afterwards which required lines were there.
 */
#include "RecordingHeader.h"

#include <charconv>
#include <limits>

#include "DataFile.h"
#include "LineReader.h"
#include "ScreenSize.h"

namespace engine {

namespace {

// A session's options and settings are a few kilobytes (the level list the largest of them).
constexpr std::size_t kMaxKeptBytes = std::size_t{16} << 20;

// The whole text has to be the number: "480px" fails, and so does a value too large for T. `out`
// may already have changed when this returns false.
template <class T>
bool readNumber(std::string_view s, T& out) {
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && end == s.data() + s.size() && !s.empty();
}

std::string_view trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    // Text that is all blanks has to leave here, as substr() would throw on npos.
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string RecordingHeader::read(std::string_view word, std::string_view line, int lineNo, bool& unknown) {
    unknown = false;
    if (word == "option" || word == "setting") return readValue(word, line, lineNo);
    // Elsewhere '#' starts a comment.
    const std::string_view code = line.substr(0, line.find('#'));
    // For "seed 1234 # again" the rest becomes "1234"; without a '#', substr() keeps the whole
    // line.
    Words words(code);
    words.next();
    const std::string_view rest = trim(words.rest());
    if (word == "lodestar-recording") {
        if (sawFormat) return "a second \"lodestar-recording\" line";
        int format = 0;
        if (!readNumber(rest, format)) return "the format " + engine::quoted(rest) + " is not a whole number";
        if (format != kFormat)
            return "recording format " + std::string(rest) + ", but this game reads format " + std::to_string(kFormat);
        sawFormat = true;
    } else if (word == "version") {
        // Any text is accepted, even none; a later version line replaces an earlier one.
        version = rest;
        sawVersion = true;
    } else if (word == "seed") {
        // The seed has 32 bits, so 4294967295 is read and 4294967296 is refused.
        if (!readNumber(rest, seed)) return "the seed " + engine::quoted(rest) + " is not a whole number";
        sawSeed = true;
    } else if (word == "screen") {
        // The bounds of --window-size: a recording is what players send with their bug reports.
        if (!readNumber(words.next(), screenWidth) || !readNumber(words.next(), screenHeight) || !words.done() ||
            !screenSideFits(screenWidth) || !screenSideFits(screenHeight))
            return "\"screen\" needs a width and a height in pixels (" + screenSideRange() + ")";
    } else if (word == "cut") {
        // Frames count from 1, so 0 cannot be the first one kept.
        if (!readNumber(rest, firstFrame) || firstFrame == 0) return "\"cut\" needs the first frame kept";
    } else {
        // Nothing is stored; the caller decides whether such a line is an error.
        unknown = true;
        return "unknown line " + engine::quoted(word);
    }
    return "";
}

std::string RecordingHeader::readValue(std::string_view word, std::string_view line, int lineNo) {
    // The value is JSON and runs to the end of the line: '#' may be part of a text.
    Words words(line);
    words.next();
    const std::string name(words.next());
    const std::string_view value = trim(words.rest());
    if (name.empty()) return engine::quoted(word) + " needs a name";
    const std::string what = std::string(word) + " " + engine::quoted(name);
    // An option may stand alone as a flag, but a setting has to say "none" when its key was
    // absent.
    if (word == "setting" && value.empty()) return what + " needs a value (or none)";
    // The line is counted before its value is parsed, so one that passes the limit is never built
    // in memory.
    if ((keptBytes_ += line.size()) > kMaxKeptBytes)
        return "the start options and settings come to more than " + std::to_string(kMaxKeptBytes) +
               " bytes, far more than a session keeps";
    nlohmann::json v = nullptr;
    // Flags and a setting's bare none stay null. The quoted "none" is parsed and stays a string.
    if (!value.empty() && !(word == "setting" && value == "none")) {
        // With exceptions turned off, bad JSON comes back as a discarded value.
        v = nlohmann::json::parse(value, nullptr, false);
        if (v.is_discarded()) return "the value of " + what + " is not valid JSON";
    }
    if (word == "option") {
        options.push_back({name, std::move(v), lineNo});
        return "";
    }
    if (!v.is_null() && !v.is_string() && !v.is_number_integer()) return what + " needs \"text\", a whole number or none";
    // The JSON library holds integers without a minus sign as unsigned, so those are compared as
    // such; read as signed, a huge one could wrap to a negative number and pass. 2147483647 fits
    // and 2147483648 does not. Strings and null pass untested.
    const bool fits = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                      : !v.is_number_integer() || (v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                                   v.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits)
        return what + " is out of range";
    settings.push_back({name, std::move(v)});
    return "";
}

}  // namespace engine
