/*
 * Reads single settings whose text may be damaged and repairs them. A reader trims the text and
 * accepts a valid value; otherwise SetAside copies the old text to a spare key, and the reader
 * then stores a usable value, so the next read finds it valid.
 */
#include "progress/StoredSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/Api.h"

using namespace engine;

namespace {
std::string lower(std::string s) {
    // tolower is undefined for negative values, hence the unsigned char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}
}  // namespace

std::string StoredSettings::SetAside(const std::string& key, const std::string& text, const std::string& why) {
    std::string copy = key + ".broken";
    // With "DATA.broken" and "DATA.broken2" taken, the copy goes to "DATA.broken3", so earlier
    // copies survive.
    for (int n = 2; Settings::HasKey(copy); ++n) copy = key + ".broken" + std::to_string(n);
    Settings::SetString(copy, text);
    Log::Error("saved setting \"" + key + "\": " + why + "; the old text is kept under \"" + copy + "\"");
    return copy;
}

std::int64_t StoredSettings::ClassicHightScore() {
    if (!Settings::HasKey("ClassicHightScore")) return 0;
    const std::string text = Settings::GetString("ClassicHightScore", "0");
    const std::string digits = trimmed(text);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The number must fill the whole trimmed text: " 1200 " is accepted, "1200x" is not.
    if (!digits.empty() && ec == std::errc() && end == digits.data() + digits.size()) return value;
    SetAside("ClassicHightScore", text, "\"" + text.substr(0, 40) + "\" is not a whole number, so the best classic score starts again from 0");
    Settings::SetString("ClassicHightScore", "0");
    return 0;
}

bool StoredSettings::FirstTime() {
    if (!Settings::HasKey("FIRSTTIME")) return true;
    const std::string text = Settings::GetString("FIRSTTIME", "True");
    const std::string value = lower(trimmed(text));
    if (value == "true") return true;
    if (value == "false") return false;
    SetAside("FIRSTTIME", text, "\"" + text.substr(0, 40) + "\" is neither True nor False; taken as " +
                                    std::string(Settings::HasKey("DATA") ? "False (the saved progress stays)" : "True"));
    // An unreadable flag is decided by whether a list exists, so saved progress is not mistaken
    // for a first start.
    const bool seeded = Settings::HasKey("DATA");
    Settings::SetString("FIRSTTIME", seeded ? "False" : "True");
    return !seeded;
}
