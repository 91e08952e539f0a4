/*
 * Reads settings values by their raw text and mends those that cannot be used. A getter first
 * tries a plain read and returns at once if the value parses and is stored as a string. Otherwise
 * it opens a transaction, reads again, copies the old text to a spare key, and only then
 * overwrites the setting with a usable one. Transactions nest here, since SetAside and
 * RaiseClassicHightScore open their own around or inside the getters'.
 */
#include "progress/StoredSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "engine/Api.h"
#include "engine/DataFile.h"

using namespace engine;

namespace {
std::string lower(std::string s) {
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // bytes above 127 can be as plain char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

// Accepts only a whole decimal number: " 1200\n" gives 1200, while "", "+5", "12.5" and a number
// too large for 64 bits give none.
std::optional<std::int64_t> parseScore(const std::string& text) {
    const std::string digits = trimmed(text);
    std::int64_t value = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}
}  // namespace

std::string StoredSettings::SetAside(const std::string& key, const std::string& text, const std::string& why) {
    // Choosing the free key and writing it are one step, so two copies setting aside at once keep both.
    auto copy = std::make_shared<std::string>();
    Settings::Atomically([copy, key, text] {
        *copy = key + ".broken";
        // The first suffix number is 2: with ".broken" and ".broken2" taken, the text goes under
        // ".broken3".
        for (int n = 2; Settings::HasKey(*copy); ++n) *copy = key + ".broken" + std::to_string(n);
        Settings::SetString(*copy, text);
    });
    Log::Error("saved setting \"" + key + "\": " + why + "; the old text is kept under \"" + *copy + "\"");
    return *copy;
}

std::int64_t StoredSettings::ClassicHightScore() {
    const std::optional<std::string> text = Settings::GetRaw("ClassicHightScore");
    if (!text) return 0;
    const std::optional<std::int64_t> value = parseScore(*text);
    if (value && Settings::HasString("ClassicHightScore")) return *value;
    auto best = std::make_shared<std::int64_t>(0);
    Settings::Atomically([best] {
        // Judged again inside the transaction: another copy may have mended it meanwhile.
        const std::string now = Settings::GetRaw("ClassicHightScore").value_or("0");
        const std::optional<std::int64_t> score = parseScore(now);
        *best = score.value_or(0);
        if (score && Settings::HasString("ClassicHightScore")) return;
        // A number of the wrong stored kind keeps its value; unreadable text leaves the best at 0.
        SetAside("ClassicHightScore", now,
                 score ? "it is not stored as text; stored again as text"
                       : engine::quoted(now) + " is not a whole number, so the best classic score starts again from 0");
        Settings::SetString("ClassicHightScore", std::to_string(*best));
    });
    return *best;
}

void StoredSettings::RaiseClassicHightScore(std::int64_t score) {
    Settings::Atomically([score] {
        // An equal score writes nothing. The read may itself mend the setting first, within this
        // same transaction.
        if (ClassicHightScore() < score) Settings::SetString("ClassicHightScore", std::to_string(score));
    });
}

std::optional<bool> StoredSettings::ParseBool(const std::string& text) {
    const std::string value = lower(trimmed(text));
    if (value == "true") return true;
    if (value == "false") return false;
    return std::nullopt;
}

bool StoredSettings::FirstTime() {
    const std::optional<std::string> text = Settings::GetRaw("FIRSTTIME");
    if (!text) return true;
    if (auto value = ParseBool(*text); value && Settings::HasString("FIRSTTIME")) return *value;
    auto first = std::make_shared<bool>(true);
    Settings::Atomically([first] {
        const std::optional<std::string> now = Settings::GetRaw("FIRSTTIME");
        // An absent key counts as true and returns below, so *now is dereferenced only when there
        // is text.
        const std::optional<bool> value = now ? ParseBool(*now) : std::optional<bool>(true);
        if (value && (!now || Settings::HasString("FIRSTTIME"))) {
            *first = *value;
            return;
        }
        // Saved progress decides the replacement, not the old text: "yes" becomes "False" if DATA
        // exists, otherwise "True".
        const bool seeded = Settings::HasKey("DATA");
        const std::string what = value ? "it is not stored as text" : engine::quoted(*now) + " is neither True nor False";
        SetAside("FIRSTTIME", *now,
                 what + "; taken as " + std::string(seeded ? "False (the saved progress stays)" : "True"));
        Settings::SetString("FIRSTTIME", seeded ? "False" : "True");
        *first = !seeded;
    });
    return *first;
}
