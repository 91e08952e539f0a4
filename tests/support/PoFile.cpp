/*
 * Turns a gettext file into a list of entries, one line at a time, undoing quotes and escapes on
 * the way. A pointer to the string being filled lets a bare quoted line continue whichever keyword
 * came before it. A blank line, the next msgid or the end of the file closes the current entry.
 * The error text is written only on failure, so callers pass it in empty.
 */
#include "support/PoFile.h"

#include <fstream>

namespace lodestar_tests {

namespace {

// The text of a quoted C string ("...") with its escapes undone; false when it is not one.
bool unquote(const std::string& s, std::string& out) {
    if (s.size() < 2 || s.front() != '"' || s.back() != '"') return false;
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        // The character after a backslash must lie before the closing quote: in "\" the backslash
        // would take that quote, so the string is refused.
        if (++i + 1 >= s.size()) return false;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            default: return false;
        }
    }
    return true;
}

std::string trimmed(const std::string& s) {
    // Dropping \r as well lets files with CRLF line ends read the same.
    const auto a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

std::vector<PoEntry> readPoFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot be read";
        return {};
    }
    std::vector<PoEntry> entries;
    PoEntry entry;
    bool fuzzy = false, started = false;
    std::string* field = nullptr;  // where a continuation line goes
    int lineNo = 0;
    auto finish = [&] {
        // Without a msgid nothing is stored, so several blank lines in a row add no empty entries.
        if (started) entries.push_back(entry);
        entry = PoEntry{};
        started = false;
        field = nullptr;
    };
    for (std::string raw; std::getline(in, raw);) {
        ++lineNo;
        const std::string line = trimmed(raw);
        if (line.empty()) {
            finish();
            fuzzy = false;
            continue;
        }
        if (line.rfind("#,", 0) == 0) {
            if (line.find("fuzzy") != std::string::npos) fuzzy = true;
            continue;
        }
        if (line[0] == '#') continue;
        std::string keyword = line.substr(0, line.find(' '));
        std::string value = trimmed(line.substr(keyword.size()));
        if (keyword[0] == '"') {
            if (!field || !unquote(line, *field)) break;
            continue;
        }
        if (keyword == "msgid") {
            finish();
            started = true;
            // The flag comment stands above its msgid, so it waits in a local until finish() has
            // reset the entry.
            entry.fuzzy = fuzzy;
            entry.line = lineNo;
            fuzzy = false;
            field = &entry.msgid;
        } else if (keyword == "msgid_plural") {
            field = &entry.plural;
        } else if (keyword == "msgstr" || keyword.rfind("msgstr[", 0) == 0) {
            // Each plural form is appended in file order; the number in the brackets is not read.
            entry.msgstr.emplace_back();
            field = &entry.msgstr.back();
        } else if (keyword == "msgctxt") {
            error = path + ":" + std::to_string(lineNo) + ": the game's texts have no contexts";
            return {};
        } else {
            field = nullptr;
        }
        if (!field || !unquote(value, *field)) {
            error = path + ":" + std::to_string(lineNo) + ": cannot read " + line;
            return {};
        }
    }
    if (!in.eof()) {
        error = path + ":" + std::to_string(lineNo) + ": cannot read the line";
        return {};
    }
    finish();
    return entries;
}

}  // namespace lodestar_tests
