// The pieces of the game's translations that need no system: plural rules, the catalogue reader of
// the browser build, language codes and the placeholders of texts.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/Languages.h"
#include "engine/MoCatalogue.h"
#include "engine/PluralRule.h"
#include "engine/Translations.h"

using namespace engine;

namespace {

// A little-endian .mo file of (original, translation) pairs, laid out as msgfmt lays them out:
// the header, the two tables, then the strings, each ended by a NUL.
std::string moFile(const std::vector<std::pair<std::string, std::string>>& texts) {
    const std::uint32_t n = static_cast<std::uint32_t>(texts.size());
    std::string out(28 + 16 * n, '\0');
    auto put = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
    };
    put(0, 0x950412de);
    put(8, n);
    put(12, 28);
    put(16, 28 + 8 * n);
    for (std::uint32_t i = 0; i < n; ++i) {
        for (int side = 0; side < 2; ++side) {
            const std::string& s = side == 0 ? texts[i].first : texts[i].second;
            put(28 + 8 * n * side + 8 * i, static_cast<std::uint32_t>(s.size()));
            put(28 + 8 * n * side + 8 * i + 4, static_cast<std::uint32_t>(out.size()));
            out += s;
            out += '\0';
        }
    }
    return out;
}

const std::string kHeader =
    "Content-Type: text/plain; charset=UTF-8\nLanguage: fr\nPlural-Forms: nplurals=2; plural=(n > 1);\n";

std::string frenchCatalogue() {
    return moFile({{"", kHeader},
                   {"Paused", "Pause"},
                   {std::string("{n} tile to clear\0{n} tiles to clear", 36), std::string("Encore {n} case\0Encore {n} cases", 32)},
                   {"Untranslated", ""}});
}

}  // namespace

struct PluralCase {
    const char* forms;
    std::vector<std::pair<unsigned long, std::size_t>> formFor;  // n, the form expected
};

TEST(PluralRuleTest, GivesEachLanguagesFormForEachNumber) {
    const PluralCase cases[] = {
        {"nplurals=2; plural=(n != 1);", {{0, 1}, {1, 0}, {2, 1}, {21, 1}}},  // de, es, it
        {"nplurals=2; plural=(n > 1);", {{0, 0}, {1, 0}, {2, 1}, {100, 1}}},  // fr, pt_BR
        {"nplurals=1; plural=0;", {{0, 0}, {1, 0}, {7, 0}}},
        // Polish: the longest rules gettext's own manual lists.
        {"nplurals=3; plural=(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);",
         {{1, 0}, {2, 1}, {4, 1}, {5, 2}, {12, 2}, {22, 1}, {25, 2}, {112, 2}}},
        // Unparenthesised, with spaces everywhere, and a rule that gives more forms than it has.
        {" nplurals = 2 ;plural = n==1?0:n==2?1:5 ;", {{1, 0}, {2, 1}, {3, 1}}},
        {"nplurals=2; plural=n/0 + n%0;", {{1, 0}, {5, 0}}},  // division by zero gives 0, not a crash
        {"nplurals=2; plural=!(n <= 1);", {{0, 0}, {1, 0}, {2, 1}}},
    };
    for (const auto& c : cases) {
        std::string error;
        auto rule = PluralRule::parse(c.forms, error);
        ASSERT_TRUE(rule) << c.forms << ": " << error;
        for (auto [n, form] : c.formFor) EXPECT_EQ(rule->formFor(n), form) << c.forms << " for " << n;
    }
}

TEST(PluralRuleTest, RefusesWhatIsNoRule) {
    for (const char* forms : {"plural=(n != 1);", "nplurals=0; plural=0;", "nplurals=9; plural=n;",
                              "nplurals=2;", "nplurals=2; plural=(n != 1;", "nplurals=2; plural=n +;",
                              "nplurals=2; plural=x;", "nplurals=2; plural=99999999999999999999999;"}) {
        std::string error;
        EXPECT_FALSE(PluralRule::parse(forms, error)) << forms;
        EXPECT_NE(error.find("Plural-Forms"), std::string::npos) << error;
    }
    // Deep nesting is refused rather than followed down the stack.
    std::string deep = "nplurals=2; plural=" + std::string(100000, '(') + "n" + std::string(100000, ')') + ";";
    std::string error;
    EXPECT_FALSE(PluralRule::parse(deep, error));
    EXPECT_NE(error.find("nests too deeply"), std::string::npos) << error;
    std::string nots = "nplurals=2; plural=" + std::string(100000, '!') + "n;";
    EXPECT_FALSE(PluralRule::parse(nots, error));
}

TEST(MoCatalogueTest, FindsTextsAndTheirPluralForms) {
    std::string error;
    auto catalogue = MoCatalogue::parse(frenchCatalogue(), error);
    ASSERT_TRUE(catalogue) << error;
    EXPECT_EQ(catalogue->language(), "fr");
    EXPECT_STREQ(catalogue->find("Paused"), "Pause");
    EXPECT_EQ(catalogue->find("Untranslated"), nullptr);  // an empty translation is none
    EXPECT_EQ(catalogue->find("Nowhere"), nullptr);
    EXPECT_STREQ(catalogue->findPlural("{n} tile to clear", 1), "Encore {n} case");
    EXPECT_STREQ(catalogue->findPlural("{n} tile to clear", 0), "Encore {n} case");
    EXPECT_STREQ(catalogue->findPlural("{n} tile to clear", 2), "Encore {n} cases");

    CatalogueTranslations french("fr", std::move(*catalogue));
    EXPECT_STREQ(french.text("Untranslated"), "Untranslated");
    EXPECT_STREQ(french.plural("{n} row", "{n} rows", 3), "{n} rows");  // English where it has none
}

TEST(MoCatalogueTest, RefusesBrokenFilesWithWhatIsWrong) {
    const std::string good = frenchCatalogue();
    auto with = [&](std::size_t at, std::uint32_t v) {
        std::string bad = good;
        for (int i = 0; i < 4; ++i) bad[at + i] = static_cast<char>(v >> (8 * i) & 0xff);
        return bad;
    };
    std::string unended = good;
    unended.back() = 'x';
    std::string latin1 = good;
    latin1.replace(latin1.find("Pause"), 5, "Pa\xe9se");
    const std::pair<std::string, const char*> cases[] = {
        {"", "too short"},
        {std::string(40, 'x'), "not a compiled gettext catalogue"},
        {good.substr(0, good.size() / 2), "outside the file"},
        {with(4, 0x00020000), "revision"},
        {with(8, 0x10000000), "run past the end"},
        {with(12, 0xfffffff0), "run past the end"},
        {with(28 + 4, 0x7fffffff), "outside the file"},
        {with(28, 0xffffff00), "outside the file"},
        {unended, "outside the file"},
        {latin1, "not UTF-8"},
        {moFile({{"", "Content-Type: text/plain; charset=ISO-8859-1\n"}}), "not UTF-8"},
        {moFile({{"", "Plural-Forms: nplurals=2; plural=n+;\n"}}), "Plural-Forms"},
        {std::string(MoCatalogue::kMaxBytes + 1, '\0'), "far more than a catalogue"},
    };
    for (const auto& [bytes, why] : cases) {
        std::string error;
        EXPECT_FALSE(MoCatalogue::parse(bytes, error)) << why;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
    // Big-endian files are read too.
    std::string swapped = good;
    for (std::size_t at = 0; at < 28 + 16 * 4; at += 4) std::swap(swapped[at], swapped[at + 3]), std::swap(swapped[at + 1], swapped[at + 2]);
    std::string error;
    auto big = MoCatalogue::parse(swapped, error);
    ASSERT_TRUE(big) << error;
    EXPECT_STREQ(big->find("Paused"), "Pause");
}

TEST(LanguagesTest, ReadsCodesAsPeopleAndSystemsWriteThem) {
    const std::pair<const char*, const char*> cases[] = {
        {"de", "de"},        {"DE", "de"},          {"es_ES.UTF-8", "es_ES"}, {"ca_ES.UTF-8@valencia", "ca_ES"},
        {"pt-BR", "pt_BR"},  {"pt_br", "pt_BR"},    {"fil", "fil"},          {"C", ""},
        {"C.UTF-8", ""},     {"POSIX", ""},         {"", ""},                {"../../etc/passwd", ""},
        {"de/../..", ""},    {"e", ""},             {"deutsch", ""},         {"es_ESP", ""},
        {"es_", ""},         {"d3", ""},            {"de DE", ""},           {"sr_RS@latin", "sr_RS"},
    };
    for (auto [text, code] : cases) EXPECT_EQ(languageCode(text), code) << text;
}

TEST(LanguagesTest, ChoosesTheCatalogueThatServesTheFirstLanguageWanted) {
    const std::vector<std::string> ours = {"de", "es", "fr", "it", "pt_BR"};
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"de"}, "de"},
        {{"es_MX.UTF-8"}, "es"},            // the language alone
        {{"pt_PT"}, "pt_BR"},               // the same language of another region
        {{"pt"}, "pt_BR"},
        {{"ja_JP"}, ""},                    // nothing of it: English
        {{"en_GB"}, ""},
        {{"ja", "fr-FR", "de"}, "fr"},      // a browser's list, in its order
        {{"en-US", "de"}, ""},              // English comes first
        {{"C", "it"}, "it"},
        {{"../de"}, ""},
        {{}, ""},
    };
    for (const auto& [wanted, catalogue] : cases) EXPECT_EQ(catalogueFor(wanted, ours), catalogue) << wanted.size();
}

namespace {
// The locale variables LanguagesTest reads instead of the process's own.
struct Env {
    const char *all = nullptr, *messages = nullptr, *lang = nullptr;
} env;
const char* getEnv(const char* name) {
    const std::string n = name;
    return n == "LC_ALL" ? env.all : n == "LC_MESSAGES" ? env.messages : n == "LANG" ? env.lang : nullptr;
}
}  // namespace

TEST(LanguagesTest, TheSystemsLanguageIsTheFirstLocaleVariableSet) {
    env.lang = "es_ES.UTF-8";
    EXPECT_EQ(systemLocale(&getEnv), "es_ES.UTF-8");
    env.messages = "fr_FR.UTF-8";
    EXPECT_EQ(systemLocale(&getEnv), "fr_FR.UTF-8");
    env.all = "";  // set but empty counts as not set
    EXPECT_EQ(systemLocale(&getEnv), "fr_FR.UTF-8");
    env.all = "C";
    EXPECT_EQ(systemLocale(&getEnv), "C");
    env = {};
    EXPECT_EQ(systemLocale(&getEnv), "");
}

TEST(TextsTest, PlaceholdersAreFilledAndOnlyThose) {
    EXPECT_EQ(fill("Level {level}", {{"level", "7"}}), "Level 7");
    EXPECT_EQ(fill("{n} of {n}, {total}", {{"n", "3"}, {"total", "9"}}), "3 of 3, 9");
    // What is not a placeholder of the values given stays as it stands.
    EXPECT_EQ(fill("{missing} {n", {{"n", "3"}}), "{missing} {n");
    EXPECT_EQ(fill("{} {{n}}", {{"n", "3"}}), "{} {3}");
    EXPECT_EQ(fill("{n}", {{"n", "{n}"}}), "{n}");  // a value is never read again
    EXPECT_EQ(placeholders("Bring the star down: {n} rows, {what} {}"), (std::vector<std::string>{"n", "what"}));
}
