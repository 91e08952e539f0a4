#pragma once
// A compiled gettext catalogue (a .mo file, as msgfmt writes it) read into memory: the browser
// build's translations, and the check that a desktop catalogue is sound before the system's
// gettext is given it. The file is checked whole (every offset and length inside it, every
// string ended), so a broken or hostile file is refused, never read past.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "PluralRule.h"
#include "Translations.h"

namespace engine {

class MoCatalogue {
public:
    // Catalogues of a game are a few kilobytes; anything much larger is no catalogue of ours.
    static constexpr std::size_t kMaxBytes = 4 << 20;

    // nullopt with `error` saying what is wrong when `bytes` is not a UTF-8 catalogue.
    static std::optional<MoCatalogue> parse(std::string_view bytes, std::string& error);

    // The translation of a text (its singular for one with plural forms), or null.
    const char* find(const char* english) const;
    // The translation of a text with plural forms, in the form for n; null when there is none.
    const char* findPlural(const char* singular, unsigned long n) const;
    std::size_t size() const { return texts_.size(); }
    // The header's "Language:" ("" when it has none).
    const std::string& language() const { return language_; }

private:
    struct Entry {
        std::string forms;       // the translation; with plural forms, each form ended by '\0'
        std::size_t count = 1;   // how many forms
    };
    std::unordered_map<std::string, Entry> texts_;
    PluralRule rule_;
    std::string language_;
};

// Translations from a catalogue read with MoCatalogue.
class CatalogueTranslations : public Translations {
public:
    CatalogueTranslations(std::string language, MoCatalogue catalogue)
        : language_(std::move(language)), catalogue_(std::move(catalogue)) {}
    const std::string& language() const override { return language_; }
    const char* text(const char* english) override {
        const char* found = catalogue_.find(english);
        return found ? found : english;
    }
    const char* plural(const char* singular, const char* plural, unsigned long n) override {
        const char* found = catalogue_.findPlural(singular, n);
        return found ? found : n == 1 ? singular : plural;
    }

private:
    std::string language_;
    MoCatalogue catalogue_;
};

}  // namespace engine
