// The game's texts in the player's language through the system's gettext (glibc's libintl), from
// the catalogues msgfmt compiled at build time: <folder>/<code>/LC_MESSAGES/lodestar.mo.
//
// gettext takes its language from the locale, and a machine may have no locale of that language
// generated. So the messages' locale is C.UTF-8, which every Debian system has, and the language
// is given to gettext the way it is told a list of languages, in LANGUAGE. Every catalogue is
// checked whole before gettext is given it: a broken one is reported by name and the game speaks
// English.
#include <libintl.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "../Backends.h"
#include "../../DataFile.h"
#include "../../Languages.h"
#include "../../MoCatalogue.h"

// glibc's counter of loaded catalogues: raising it tells gettext to look again after LANGUAGE
// has changed (gettext's own documented way).
extern "C" int _nl_msg_cat_cntr;

namespace engine::backends {
namespace {

constexpr const char* kDomain = "lodestar";

void logError(const std::string& message) { std::cerr << "[error] " << message << "\n"; }

// The one language gettext is set to in this process, shared by every catalogue opened.
std::string& activeLanguage() {
    static std::string language;
    return language;
}

void useLanguage(const std::string& language) {
    if (activeLanguage() == language) return;
    setenv("LANGUAGE", language.c_str(), 1);
    activeLanguage() = language;
    ++_nl_msg_cat_cntr;
}

class GettextTranslations : public Translations {
public:
    explicit GettextTranslations(std::string language) : language_(std::move(language)) {}
    const std::string& language() const override { return language_; }
    const char* text(const char* english) override {
        useLanguage(language_);
        return dgettext(kDomain, english);
    }
    const char* plural(const char* singular, const char* plural, unsigned long n) override {
        useLanguage(language_);
        return dngettext(kDomain, singular, plural, n);
    }

private:
    std::string language_;
};

// The messages' locale: one that exists on every system gettext runs on.
bool messagesLocale() {
    for (const char* name : {"C.UTF-8", "C.utf8"})
        if (std::setlocale(LC_MESSAGES, name)) return true;
    return false;
}

}  // namespace

std::vector<std::string> catalogueLanguages(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        const std::string name = entry.path().filename().string();
        // Only a folder named as a language code is one: nothing else is ever made into a path.
        if (languageCode(name) != name) continue;
        if (fs::is_regular_file(entry.path() / "LC_MESSAGES" / (std::string(kDomain) + ".mo"), ec)) out.push_back(name);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::unique_ptr<Translations> openTranslations(const std::string& folder, const std::string& language) {
    if (language.empty() || language == "en" || languageCode(language) != language) return std::make_unique<English>();
    const std::string file = folder + "/" + language + "/LC_MESSAGES/" + kDomain + ".mo";
    std::string error;
    auto bytes = readDataFile(file, MoCatalogue::kMaxBytes, error);
    if (bytes && !MoCatalogue::parse(*bytes, error)) error = "cannot be used: " + error;
    else if (bytes) error.clear();
    if (!error.empty()) {
        logError("translations: the catalogue " + file + " " + error + "; the game is in English");
        return std::make_unique<English>();
    }
    if (!messagesLocale()) {
        logError("translations: this system has no C.UTF-8 locale for the messages; the game is in English");
        return std::make_unique<English>();
    }
    bindtextdomain(kDomain, folder.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
    auto translations = std::make_unique<GettextTranslations>(language);
    // The header is the translation of "": gettext has the catalogue when it has that.
    if (*translations->text("") == '\0') {
        logError("translations: gettext cannot read the catalogue " + file + "; the game is in English");
        return std::make_unique<English>();
    }
    return translations;
}

}  // namespace engine::backends
