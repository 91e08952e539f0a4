/*
 * Gives the game its texts in the player's language and puts values into them. tr and trn hand the
 * English to the current engine's catalogue; with no engine they return it as written, so texts
 * can be asked for without one. fill and placeholders find {name} through the same scanner, so
 * they agree on what counts as a placeholder.
 */
#include "Translations.h"

#include <cctype>

#include "Engine.h"

namespace engine {

namespace {

bool nameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The name of a placeholder starting at `open` ("{name}"), or empty when there is none there.
std::string_view placeholderAt(std::string_view text, std::size_t open) {
    std::size_t end = open + 1;
    while (end < text.size() && nameChar(text[end])) ++end;
    if (end == open + 1 || end >= text.size() || text[end] != '}') return {};
    return text.substr(open + 1, end - open - 1);
}

}  // namespace

std::string tr(const char* english) {
    if (!Engine::hasCurrent()) return english;
    return Engine::current().translations().text(english);
}

std::string trn(const char* singular, const char* plural, long n) {
    if (!Engine::hasCurrent()) return n == 1 ? singular : plural;
    // Adding 1 before negating keeps the smallest long from overflowing: -5 becomes -(-4) + 1 = 5.
    const unsigned long count = n < 0 ? static_cast<unsigned long>(-(n + 1)) + 1 : static_cast<unsigned long>(n);
    return Engine::current().translations().plural(singular, plural, count);
}

std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values) {
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '{') {
            const std::string_view name = placeholderAt(text, i);
            const std::pair<std::string_view, std::string>* value = nullptr;
            for (auto& v : values)
                if (!name.empty() && v.first == name) value = &v;
            if (value) {
                out += value->second;
                // Steps over the name and its two braces. The value just appended is not scanned
                // again, so a "{name}" inside it stays plain text.
                i += name.size() + 2;
                continue;
            }
        }
        out += text[i++];
    }
    return out;
}

std::vector<std::string> placeholders(std::string_view text) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (text[i] == '{')
            if (std::string_view name = placeholderAt(text, i); !name.empty()) out.emplace_back(name);
    return out;
}

}  // namespace engine
