#pragma once
// The texts the game shows, in the player's language. The English texts are the keys (gettext's
// msgid); where a catalogue has no translation the English is shown.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class Translations {
public:
    virtual ~Translations() = default;
    // The language of the texts: "en" when nothing is translated, else the catalogue's ("de", "pt_BR").
    virtual const std::string& language() const = 0;
    // The translation of `english`, or `english` itself.
    virtual const char* text(const char* english) = 0;
    // The form of a text with a number in it that fits `n` in the language.
    virtual const char* plural(const char* singular, const char* plural, unsigned long n) = 0;
};

// No catalogue: every text as written.
class English : public Translations {
public:
    const std::string& language() const override { return language_; }
    const char* text(const char* english) override { return english; }
    const char* plural(const char* singular, const char* plural, unsigned long n) override {
        return n == 1 ? singular : plural;
    }

private:
    std::string language_ = "en";
};

// Every text the game shows goes through these (xgettext finds them: see tools/i18n/update-pot.sh).
// tr("Paused"); trn("{n} tile to clear", "{n} tiles to clear", n) picks the form for n.
std::string tr(const char* english);
std::string trn(const char* singular, const char* plural, long n);
// Marks a text for the template without translating it: for tables whose entries go through tr()
// where they are shown.
constexpr const char* N_(const char* english) { return english; }

// `text` with each {name} replaced by its value: fill(tr("Level {level}"), {{"level", "7"}}). A
// name that is not given, or a brace that opens no name, is left as it stands, so a slip in a
// translation shows as such and never takes a value it was not given.
std::string fill(std::string_view text, std::initializer_list<std::pair<std::string_view, std::string>> values);

// The placeholders ({name}) of a text, in order: translations must keep the same ones.
std::vector<std::string> placeholders(std::string_view text);

}  // namespace engine
