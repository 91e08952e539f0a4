// The level records in their saved form: the exact XML text, reading it back, the settings
// store and the file store, and the default list the game ships.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Api.h"
#include "progress/PlayerListXml.h"
#include "progress/ProgressTestData.h"
#include "progress/PlayerUtils.h"
#include "progress/SettingsSerializer.h"
#include "scenes/LevelNames.h"

namespace fs = std::filesystem;

namespace {

// Exercises the two stores of a Player list: SettingsSerializer, which keeps the XML text in the
// engine's settings under its key, and PlayerUtils, which keeps it in a file at its path. Expected
// records are built with record() and compared with what a load parses out of the stored text. The
// LevelStore fixture owns an Engine, so each test begins with its own settings, while FileStore
// gives each test a directory that is removed afterwards.
Player record(int level, std::optional<std::string> name, bool unlocked, int stars, std::int64_t best) {
    Player p;
    p.Level = level;
    p.Name = std::move(name);
    p.UnLocked = unlocked;
    p.Stars = stars;
    p.HightScore = best;
    return p;
}

struct LevelStore : ::testing::Test {
    engine::Engine eng;  // in-memory settings
};

TEST_F(LevelStore, WritesTheExactTextOfARecordAndOfAnEmptyList) {
    SettingsSerializer one;
    // The second record has no name, which must leave the Name element out altogether instead of
    // writing an empty one.
    one.Maps = {record(12, "112", true, 2, 900), record(13, std::nullopt, false, 0, 0)};
    one.SavePref();
    EXPECT_EQ(engine::Settings::GetString("DATA"),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<SettingsSerializer xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "  <Maps>\n"
              "    <Player>\n"
              "      <Level>12</Level>\n"
              "      <Name>112</Name>\n"
              "      <UnLocked>true</UnLocked>\n"
              "      <Stars>2</Stars>\n"
              "      <HightScore>900</HightScore>\n"
              "    </Player>\n"
              "    <Player>\n"
              "      <Level>13</Level>\n"
              "      <UnLocked>false</UnLocked>\n"
              "      <Stars>0</Stars>\n"
              "      <HightScore>0</HightScore>\n"
              "    </Player>\n"
              "  </Maps>\n"
              "  <key>DATA</key>\n"
              "</SettingsSerializer>");

    // An empty list is written as a self-closing Maps element. The key picks the settings entry
    // and is also written into the text, so changing it changes both.
    SettingsSerializer empty;
    empty.key = "EMPTY";
    EXPECT_TRUE(empty.Maps.empty());
    empty.SavePref();
    EXPECT_EQ(engine::Settings::GetString("EMPTY"),
              "<?xml version=\"1.0\" encoding=\"utf-16\"?>\n"
              "<SettingsSerializer xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n"
              "  <Maps />\n"
              "  <key>EMPTY</key>\n"
              "</SettingsSerializer>");
}

TEST_F(LevelStore, UpdateChangesOneRecordOfTheLoadedList) {
    SettingsSerializer store;
    for (int l = 1; l <= 5; ++l) store.Maps.push_back(record(l, game::levelFileName(l), l == 1, 0, 0));
    store.SavePref();
    // Maps is replaced by what the store gives back, so the comparison below starts from loaded
    // records and not from the ones built above.
    store.Maps = store.LoadPref();
    const std::vector<Player> before = store.Maps;

    // Update takes a level counted from 1, so level 3 is index 2 in the loop below. The score does
    // not fit in 32 bits, so narrowing it anywhere on the way to the text and back would fail the
    // comparison.
    store.Update(3, record(3, "103", true, 3, 123456789012LL));
    // A fresh serializer with the default key reads the stored text, which proves that Update
    // saved the change and did not only alter store.Maps.
    std::vector<Player> after = SettingsSerializer().LoadPref();
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i == 2) EXPECT_EQ(after[i], record(3, "103", true, 3, 123456789012LL));
        else EXPECT_EQ(after[i], before[i]) << "record " << i;
    }

    // Outside the list nothing is stored.
    const std::string text = engine::Settings::GetString("DATA");
    // The list holds levels 1 to 5, so 0 and 6 are the nearest values outside it. Both must throw
    // before the stored text is touched.
    EXPECT_THROW(store.Update(0, record(0, "x", true, 0, 0)), std::out_of_range);
    EXPECT_THROW(store.Update(6, record(6, "x", true, 0, 0)), std::out_of_range);
    EXPECT_EQ(engine::Settings::GetString("DATA"), text);
}

TEST_F(LevelStore, ReadingIgnoresLayoutUnknownElementsAndNamespacesAndDefaultsWhatIsMissing) {
    // One line, no declaration, other namespace attributes, an unknown element, fields out of
    // order, no Stars anywhere, no Name on the second record.
    const std::string text =
        "<SettingsSerializer xmlns:q=\"urn:x\"><Extra>1</Extra><Maps>"
        "<Player><UnLocked> true </UnLocked><Level>7</Level><Name>107</Name><Colour>red</Colour>"
        "<HightScore>4200</HightScore></Player>\n\t<Player><Level>8</Level></Player></Maps><key>DATA</key>"
        "</SettingsSerializer>";
    std::vector<Player> list = PlayerListXml::ReadAll(text, "SettingsSerializer");
    ASSERT_EQ(list.size(), 2u);
    // The blanks around "true" are trimmed, Colour is skipped, and the absent Stars reads as 0.
    EXPECT_EQ(list[0], record(7, "107", true, 0, 4200));
    // A missing Name reads as no value, not as an empty string, which mirrors how the writer
    // leaves it out.
    EXPECT_EQ(list[1], record(8, std::nullopt, false, 0, 0));
}

TEST_F(LevelStore, TextThatIsNotAListIsAnErrorNamingTheKeyAndThePlace) {
    struct Case {
        const char* name;
        const char* text;  // nullptr: the key is absent
        const char* says;
    };
    const Case cases[] = {
        {"absent", nullptr, "no text"},
        {"not XML", "hello", "line 1: No document element found"},
        {"cut off", "<SettingsSerializer>\n<Maps>\n<Player><Level>1</Lev", "line 3"},
        {"another document", "<PlayerUtils><Maps/></PlayerUtils>", "not <SettingsSerializer>"},
        {"bad number", "<SettingsSerializer><Maps>\n<Player><Stars>many</Stars></Player></Maps></SettingsSerializer>",
         "line 2: record 1: Stars \"many\" is not a whole number"},
        {"bad flag", "<SettingsSerializer><Maps><Player><UnLocked>yes</UnLocked></Player></Maps></SettingsSerializer>",
         "UnLocked \"yes\" is not true or false"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One Engine serves the whole loop, so without this a text from an earlier case could
        // stand in for an absent key.
        engine::Settings::DeleteKey("DATA");
        if (c.text) engine::Settings::SetString("DATA", c.text);
        try {
            SettingsSerializer().LoadPref();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("\"DATA\""), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// The default progress is the saved form of 297 records named by the level rule, only level 1
// open: exactly what the game itself would write for them.
TEST_F(LevelStore, TheShippedDefaultListIsTheSavedFormOf297FreshLevels) {
    // Read in binary so that no line ending is translated, because the last check compares every
    // byte.
    std::ifstream in(std::string(LODESTAR_SOURCE_RESOURCES) + "/WorldData", std::ios::binary);
    ASSERT_TRUE(in);
    std::stringstream text;
    text << in.rdbuf();
    SettingsSerializer store;
    store.Maps = PlayerListXml::ReadAll(text.str(), "SettingsSerializer");
    ASSERT_EQ(store.Maps.size(), 297u);
    for (int l = 1; l <= 297; ++l)
        EXPECT_EQ(store.Maps[l - 1], record(l, game::levelFileName(l), l == 1, 0, 0)) << "level " << l;
    // ReadAll returns only the records, so the key in the written text is the serializer's own
    // default. The file must therefore match in layout and key as well as in its records.
    EXPECT_EQ(store.text(), text.str());
}

struct FileStore : ::testing::Test {
    // The process id keeps test processes running at the same time out of each other's directory.
    fs::path dir = fs::temp_directory_path() / ("lodestar-filestore-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    static std::string read(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
};

TEST_F(FileStore, SavesLoadsAndUpdatesByLevel) {
    PlayerUtils file;
    file.path = (dir / "levels.xml").string();
    file.Maps = {record(1, "101", true, 1, 10), record(2, "102", false, 0, 0)};
    file.Save();
    const std::string text = read(file.path);
    // The root element must start right after the first line break, directly below the XML
    // declaration.
    EXPECT_EQ(text.find("<PlayerUtils xmlns:xsi="), text.find('\n') + 1);
    EXPECT_NE(text.find("  <path>" + file.path + "</path>\n</PlayerUtils>"), std::string::npos) << text;
    EXPECT_EQ(file.load(), file.Maps);

    // The record's own Level chooses what is replaced, and an unknown level is ignored, whereas
    // SettingsSerializer::Update takes the level separately and throws.
    file.Update(record(2, "102", true, 3, 99));
    file.Update(record(9, "109", true, 3, 99));  // no such level: nothing replaced
    EXPECT_EQ(file.load(), (std::vector<Player>{record(1, "101", true, 1, 10), record(2, "102", true, 3, 99)}));
    EXPECT_FALSE(fs::exists(file.path + ".new"));
}

TEST_F(FileStore, AFailedSaveLeavesTheOldFileWholeAndAFailedLoadNamesTheFile) {
    PlayerUtils file;
    file.path = (dir / "levels.xml").string();
    file.Maps = {record(1, "101", true, 1, 10)};
    file.Save();
    const std::string old = read(file.path);

    // A directory under this name stops a file from being opened there whatever the user's
    // permissions, so the failure also happens when the tests run as root.
    fs::create_directory(file.path + ".new");  // the new file cannot be written
    // The list must differ from the saved one, or an overwritten file would look the same as an
    // untouched one.
    file.Maps[0].Stars = 3;
    EXPECT_THROW(file.Save(), std::runtime_error);
    EXPECT_EQ(read(file.path), old);

    PlayerUtils missing;
    missing.path = (dir / "none.xml").string();
    try {
        missing.load();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("none.xml"), std::string::npos) << e.what();
    }
}

}  // namespace
