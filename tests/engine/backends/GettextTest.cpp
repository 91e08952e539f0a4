// The desktop's translations: the system's gettext reading the catalogues msgfmt compiled, checked
// against the browser build's own reader, and what it does with catalogues that cannot be used.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempDir.h"
#include "engine/MoCatalogue.h"
#include "engine/backends/Backends.h"
#include "support/PoFile.h"

using namespace engine;
using backend_tests::TempDir;

namespace {

// Folder of the compiled catalogues, fixed when the tests are built. It is only read here: tests
// that need broken or odd catalogues write their own in a TempDir.
const std::string kBuilt = LODESTAR_BUILD_LOCALE;

// Follows gettext's fixed layout of language, LC_MESSAGES and the domain's name with .mo, so "de"
// gives de/LC_MESSAGES/lodestar.mo under the folder.
std::string catalogueFile(const std::string& folder, const std::string& language) {
    return folder + "/" + language + "/LC_MESSAGES/lodestar.mo";
}

}  // namespace

TEST(GettextTest, TheSystemsGettextAndTheBrowsersReaderGiveTheSameTexts) {
    std::string error;
    const auto entries = lodestar_tests::readPoFile(std::string(LODESTAR_SOURCE_PO) + "/lodestar.pot", error);
    ASSERT_FALSE(entries.empty()) << error;
    const auto languages = backends::catalogueLanguages(kBuilt);
    // Compared as an ordered list: the languages must come back sorted, and one added to the build
    // has to be added here too.
    EXPECT_EQ(languages, (std::vector<std::string>{"de", "es", "fr", "it", "pt_BR"}));
    for (const std::string& language : languages) {
        auto system = backends::openTranslations(kBuilt, language);
        // A catalogue that cannot be used yields an English object rather than null, so stop
        // before comparing untranslated msgids with real translations.
        ASSERT_EQ(system->language(), language);
        auto reader = MoCatalogue::parse(backend_tests::readAll(catalogueFile(kBuilt, language)), error);
        ASSERT_TRUE(reader) << language << ": " << error;
        CatalogueTranslations browser(language, std::move(*reader));
        for (const auto& e : entries) {
            // In a PO file the empty msgid holds the catalogue's header, which gettext returns for
            // an empty text; it is no translation to compare.
            if (e.msgid.empty()) continue;
            if (e.plural.empty()) {
                EXPECT_STREQ(system->text(e.msgid.c_str()), browser.text(e.msgid.c_str())) << language << ": " << e.msgid;
                continue;
            }
            // Counts on which plural rules tend to part: 0 goes with 1 in French but with the
            // plural in German, and 21 or 101 would stand out under a rule that looks at the last
            // digits.
            for (unsigned long n : {0ul, 1ul, 2ul, 5ul, 11ul, 21ul, 101ul})
                EXPECT_STREQ(system->plural(e.msgid.c_str(), e.plural.c_str(), n),
                             browser.plural(e.msgid.c_str(), e.plural.c_str(), n))
                    << language << ": " << e.msgid << " for " << n;
        }
    }
}

TEST(GettextTest, OnlyFoldersNamedAsLanguagesWithACatalogueAreLanguages) {
    TempDir dir;
    const std::string real = backend_tests::readAll(catalogueFile(kBuilt, "de"));
    // Each folder gets the same good catalogue, so only its name can rule it out; of these six,
    // "de" and "pt_BR" pass.
    for (const char* name : {"de", "pt_BR", "C", "not-a-language", "x.y", "fr_FR.UTF-8"}) {
        std::filesystem::create_directories(dir.path() / name / "LC_MESSAGES");
        dir.write(std::string(name) + "/LC_MESSAGES/lodestar.mo", real);
    }
    std::filesystem::create_directories(dir.path() / "it" / "LC_MESSAGES");  // no catalogue in it
    // Here the folder's name is fine but the catalogue belongs to another domain, so "es" must not
    // be listed.
    dir.write("es/LC_MESSAGES/other.mo", real);
    EXPECT_EQ(backends::catalogueLanguages(dir.path().string()), (std::vector<std::string>{"de", "pt_BR"}));
    EXPECT_TRUE(backends::catalogueLanguages((dir.path() / "nowhere").string()).empty());
    // A text that is no language code never becomes a path, whatever lies there.
    for (const char* language : {"../de", "de/../de", "", "en"})
        EXPECT_EQ(backends::openTranslations(dir.path().string(), language)->language(), "en") << language;
}

TEST(GettextTest, ACatalogueThatCannotBeUsedIsNamedOnceAndTheGameSpeaksEnglish) {
    const std::string real = backend_tests::readAll(catalogueFile(kBuilt, "fr"));
    // Each case reaches a later check: no bytes at all, then enough bytes without gettext's magic
    // number, then a real catalogue whose header is whole but whose last 20 bytes are gone, so
    // that its tables point past the end.
    const std::pair<std::string, const char*> cases[] = {
        {"", "too short"},
        {std::string(4096, 'x'), "not a compiled gettext catalogue"},
        {real.substr(0, real.size() - 20), "outside the file"},
    };
    for (const auto& [bytes, why] : cases) {
        TempDir dir;
        std::filesystem::create_directories(dir.path() / "fr" / "LC_MESSAGES");
        const std::string file = dir.write("fr/LC_MESSAGES/lodestar.mo", bytes);
        // Capturing has to begin before the catalogue is opened, since the message is written then
        // and not when a text is asked for.
        testing::internal::CaptureStderr();
        auto t = backends::openTranslations(dir.path().string(), "fr");
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(t->language(), "en") << why;
        EXPECT_STREQ(t->text("Paused"), "Paused");
        EXPECT_NE(said.find(file), std::string::npos) << said;
        EXPECT_NE(said.find(why), std::string::npos) << said;
        EXPECT_NE(said.find("the game is in English"), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    // A folder where the file should be.
    TempDir dir;
    // Makes lodestar.mo itself a directory: the path exists, so a mere test for existence would
    // not catch it.
    std::filesystem::create_directories(dir.path() / "fr" / "LC_MESSAGES" / "lodestar.mo");
    testing::internal::CaptureStderr();
    EXPECT_EQ(backends::openTranslations(dir.path().string(), "fr")->language(), "en");
    EXPECT_NE(testing::internal::GetCapturedStderr().find("is a folder"), std::string::npos);
}

TEST(GettextTest, LanguagesCanFollowEachOtherInOneProcess) {
    auto german = backends::openTranslations(kBuilt, "de");
    auto spanish = backends::openTranslations(kBuilt, "es");
    // Both objects are alive before either is asked, so a language kept for the whole process
    // would give the same text twice. The copies keep the first answers for the comparison after
    // the other language has spoken.
    const std::string inGerman = german->text("Paused"), inSpanish = spanish->text("Paused");
    EXPECT_NE(inGerman, "Paused");
    EXPECT_NE(inSpanish, "Paused");
    EXPECT_NE(inGerman, inSpanish);
    EXPECT_EQ(german->text("Paused"), inGerman);  // each speaks its own, asked in any order
}
