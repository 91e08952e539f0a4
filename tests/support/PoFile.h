#pragma once
// The entries of a gettext .po or .pot file, for the tests of the translations.
#include <string>
#include <vector>

namespace lodestar_tests {

struct PoEntry {
    std::string msgid;
    std::string plural;                // msgid_plural, or empty
    std::vector<std::string> msgstr;   // msgstr, or msgstr[0], msgstr[1], ...
    bool fuzzy = false;
    int line = 0;                      // of its msgid
};

// The entries of the file at `path`, the header (msgid "") included, or an empty list with `error`
// naming the line when it cannot be read.
std::vector<PoEntry> readPoFile(const std::string& path, std::string& error);

}  // namespace lodestar_tests
