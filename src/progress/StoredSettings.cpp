#include "progress/StoredSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <memory>

#include "engine/Api.h"

using namespace engine;

namespace {
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(" \t\r\n") - first + 1);
}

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
        for (int n = 2; Settings::HasKey(*copy); ++n) *copy = key + ".broken" + std::to_string(n);
        Settings::SetString(*copy, text);
    });
    Log::Error("saved setting \"" + key + "\": " + why + "; the old text is kept under \"" + *copy + "\"");
    return *copy;
}

std::int64_t StoredSettings::ClassicHightScore() {
    const std::optional<std::string> text = Settings::GetRaw("ClassicHightScore");
    if (!text) return 0;
    if (auto value = parseScore(*text)) return *value;
    Settings::Atomically([] {
        // Judged again inside the transaction: another copy may have mended it meanwhile.
        const std::string now = Settings::GetRaw("ClassicHightScore").value_or("0");
        if (parseScore(now)) return;
        SetAside("ClassicHightScore", now,
                 "\"" + now.substr(0, 40) + "\" is not a whole number, so the best classic score starts again from 0");
        Settings::SetString("ClassicHightScore", "0");
    });
    return parseScore(Settings::GetRaw("ClassicHightScore").value_or("0")).value_or(0);
}

void StoredSettings::RaiseClassicHightScore(std::int64_t score) {
    Settings::Atomically([score] {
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
    if (auto value = ParseBool(*text)) return *value;
    auto first = std::make_shared<bool>(true);
    Settings::Atomically([first] {
        const std::optional<std::string> now = Settings::GetRaw("FIRSTTIME");
        if (auto value = now ? ParseBool(*now) : std::optional<bool>(true)) {
            *first = *value;
            return;
        }
        const bool seeded = Settings::HasKey("DATA");
        SetAside("FIRSTTIME", *now, "\"" + now->substr(0, 40) + "\" is neither True nor False; taken as " +
                                        std::string(seeded ? "False (the saved progress stays)" : "True"));
        Settings::SetString("FIRSTTIME", seeded ? "False" : "True");
        *first = !seeded;
    });
    return *first;
}
