// The translations as shipped: each language of po/LINGUAS translates every text of the template,
// whole (every plural form, the same placeholders), and the game's font draws every letter they use,
// as does the cut of it the browser build loads.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

#include "engine/PluralRule.h"
#include "engine/Translations.h"
#include "support/PoFile.h"

namespace {

const std::string kPo = LODESTAR_SOURCE_PO;

// One language code per line, in the order of the file; empty lines and those starting with # are
// skipped. A file that cannot be opened gives an empty list, which fails the comparison with the
// expected languages.
std::vector<std::string> languages() {
    std::vector<std::string> out;
    std::ifstream in(kPo + "/LINGUAS");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') out.push_back(line);
    return out;
}

// Decodes UTF-8 and expects it to be valid: the first byte alone decides the length, and the bytes
// after it are not checked for their marker bits.
std::vector<std::uint32_t> codePoints(const std::string& s) {
    std::vector<std::uint32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const int len = c < 0x80 ? 1 : c < 0xe0 ? 2 : c < 0xf0 ? 3 : 4;
        // The mask keeps the payload bits of the first byte: 0x1f for two bytes, 0x0f for three,
        // 0x07 for four. For C3 A9, C3 & 0x1f is 3, and 3 << 6 | 0x29 gives 0xE9, the letter é.
        // The bound on i + k in the loop stops a sequence cut off at the end of the text.
        std::uint32_t cp = len == 1 ? c : c & (0x7f >> len);
        for (int k = 1; k < len && i + k < s.size(); ++k) cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3f);
        out.push_back(cp);
        i += len;
    }
    return out;
}

// A multiset ignores the order, which a translation may change, but keeps the count: a placeholder
// used twice must appear twice.
std::multiset<std::string> placeholderSet(const std::string& s) {
    auto names = engine::placeholders(s);
    return {names.begin(), names.end()};
}

}  // namespace

TEST(CataloguesTest, EveryLanguageTranslatesEveryTextWholeWithItsPlaceholders) {
    std::string error;
    const auto pot = lodestar_tests::readPoFile(kPo + "/lodestar.pot", error);
    ASSERT_FALSE(pot.empty()) << error;
    // The order counts as well. A language added to LINGUAS must be added here too.
    EXPECT_EQ(languages(), (std::vector<std::string>{"de", "es", "fr", "it", "pt_BR"}));
    for (const std::string& language : languages()) {
        const auto po = lodestar_tests::readPoFile(kPo + "/" + language + ".po", error);
        ASSERT_FALSE(po.empty()) << error;
        std::map<std::string, lodestar_tests::PoEntry> byId;
        for (const auto& e : po) byId[e.msgid] = e;
        // The header is the entry with the empty msgid. It is asked for with count because
        // byId[""] would insert an empty entry and so hide that it is missing.
        ASSERT_TRUE(byId.count("")) << language << ": no header";
        auto rule = engine::PluralRule::fromHeader(byId[""].msgstr.at(0), error);
        ASSERT_TRUE(rule) << language << ": " << error;
        EXPECT_NE(byId[""].msgstr.at(0).find("Language: " + language + "\n"), std::string::npos) << language;
        // The loop below finds template texts the language lacks; comparing the sizes finds the
        // opposite, texts left over in the language.
        EXPECT_EQ(po.size(), pot.size()) << language << ": texts the template no longer has (tools/i18n/update-pot.sh --merge)";
        for (const auto& t : pot) {
            if (t.msgid.empty()) continue;
            auto it = byId.find(t.msgid);
            ASSERT_NE(it, byId.end()) << language << ": \"" << t.msgid << "\" is not translated";
            const auto& e = it->second;
            EXPECT_FALSE(e.fuzzy) << language << ":" << e.line << ": a fuzzy translation of \"" << t.msgid << "\"";
            EXPECT_EQ(e.plural, t.plural) << language << ":" << e.line;
            // The number of plural forms comes from the language's own header, not from English,
            // which has two.
            const std::size_t forms = t.plural.empty() ? 1 : rule->forms();
            ASSERT_EQ(e.msgstr.size(), forms) << language << ":" << e.line << ": \"" << t.msgid << "\"";
            for (std::size_t f = 0; f < forms; ++f) {
                EXPECT_FALSE(e.msgstr[f].empty()) << language << ":" << e.line << ": \"" << t.msgid << "\" is empty";
                const std::string& english = f == 0 || t.plural.empty() ? t.msgid : t.plural;
                // Each form of a plural text, the first included, is held to the placeholders of
                // the English plural, not to those of the singular.
                EXPECT_EQ(placeholderSet(e.msgstr[f]), placeholderSet(t.plural.empty() ? t.msgid : t.plural))
                    << language << ":" << e.line << ": \"" << e.msgstr[f] << "\" has other placeholders than \""
                    << english << "\"";
            }
        }
    }
}

TEST(CataloguesTest, TheGamesFontAndTheBrowsersCutOfItDrawEveryLetterOfEveryLanguage) {
    std::ifstream in(std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf", std::ios::binary);
    // The extra parentheses keep this from being read as the declaration of a function. The font
    // info set up below points into these bytes and does not copy them, so data must live as long
    // as font is used.
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
    ASSERT_TRUE(stbtt_InitFont(&font, bytes, stbtt_GetFontOffsetForIndex(bytes, 0)));
    // The characters the browser build's cut of the font keeps: the ranges of its --unicodes=.
    std::ifstream web(kPo + "/../src/app/web/Web.cmake");
    const std::string build((std::istreambuf_iterator<char>(web)), std::istreambuf_iterator<char>());
    const auto at = build.find("--unicodes=");
    ASSERT_NE(at, std::string::npos) << "the web build cuts its font no more (Web.cmake)";
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
    // 11 is the length of "--unicodes=". The list ends at the first space or line end, so it must
    // be written without spaces.
    std::istringstream list(build.substr(at + 11, build.find_first_of(" \n", at) - at - 11));
    for (std::string item; std::getline(list, item, ',');) {
        // substr(2) drops the "U+". "U+0020-007E" gives 0x20 to 0x7E; "U+20AC" has no dash, so the
        // rest of the item is read and the range is that one character.
        const auto dash = item.find('-');
        const std::uint32_t first = std::stoul(item.substr(2, dash - 2), nullptr, 16);
        ranges.emplace_back(first, dash == std::string::npos ? first : std::stoul(item.substr(dash + 1), nullptr, 16));
    }
    ASSERT_FALSE(ranges.empty());
    auto kept = [&](std::uint32_t c) {
        for (auto [first, last] : ranges)
            if (c >= first && c <= last) return true;
        return false;
    };
    std::string error;
    for (const std::string& language : languages()) {
        // Each character is checked once per language, so a missing one is reported with the first
        // text that uses it and not again for each later text.
        std::set<std::uint32_t> reported;
        for (const auto& e : lodestar_tests::readPoFile(kPo + "/" + language + ".po", error)) {
            if (e.msgid.empty()) continue;
            for (const std::string& form : e.msgstr)
                for (std::uint32_t c : codePoints(form)) {
                    if (!reported.insert(c).second) continue;
                    // Glyph 0 is what a TrueType font gives for a character it does not have.
                    EXPECT_NE(stbtt_FindGlyphIndex(&font, static_cast<int>(c)), 0)
                        << language << ": the game's font has no U+" << std::hex << c << " (in \"" << form << "\")";
                    EXPECT_TRUE(kept(c)) << language << ": the browser's cut of the font leaves out U+" << std::hex << c
                                         << " (in \"" << form << "\")";
                }
        }
    }
}
