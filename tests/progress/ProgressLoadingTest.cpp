// Progress loading: seeding on the first start, the world buttons' unlock state, the level
// pages, and saved data that cannot be used.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/backends/Backends.h"
#include "engine/backends/TempDir.h"
#include "progress/ProgressTestData.h"
#include "progress/StoredSettings.h"
#include "progress/level.h"
#include "support/PlayDriver.h"

using namespace progress_test;
namespace fs = std::filesystem;
using engine::Settings;

namespace {

// Opens the world selection and the level pages over prepared settings, then checks what is
// stored, what is loaded and what the buttons show. Each test calls resetProgressStatics() first,
// because DataLoader::DataPlayer and the WorldData fields are static and outlive an engine. The
// engine comes next, then the saved DATA and FIRSTTIME, and only then the scene, whose start code
// reads them. worldButton() and levelButton() copy the displayed state at the moment of the call,
// so they must be called again after a scene is reloaded.
struct WorldButton {
    bool coverShown, counterShown, tappable;
    std::string counter;
};

// Worlds count from 1 here, while WorldData::world counts from 0. Child 0 is the cover and child 1
// the counter, so this depends on their order in the scene. A world that is not found gives false
// for each flag and an empty counter.
WorldButton worldButton(PlayDriver& d, int w) {
    engine::GameObject* world = d.find("World" + std::to_string(w));
    if (!world) return {};
    auto* counter = world->GetChild(1);
    return {world->GetChild(0)->activeSelf(), counter->activeSelf(), world->GetComponent<engine::BoxCollider>()->enabled,
            counter->GetComponent<engine::TextLabel>()->text};
}

// The frame after the load lets the scene's start code run, which seeds the store if needed and
// fills DataPlayer.
void startWorldSelect(PlayDriver& d) {
    d.loadScene("WorldSelect");
    d.frames(1);
}

TEST(ProgressLoading, TheFirstStartSeedsTheStoreAndALaterStartKeepsTheProgress) {
    resetProgressStatics();
    PlayDriver d;
    startWorldSelect(d);
    // Seeding stores the shipped text unchanged, so the two strings must be equal to the byte.
    EXPECT_EQ(Settings::GetString("DATA"), *engine::Resources::LoadText("WorldData"));
    EXPECT_EQ(Settings::GetString("FIRSTTIME"), "False");
    ASSERT_EQ(DataLoader::DataPlayer.size(), 297u);

    const WorldButton w1 = worldButton(d, 1);
    EXPECT_FALSE(w1.coverShown);
    EXPECT_TRUE(w1.tappable);
    // Only level 1 of the world's 99 levels is open in the default list.
    EXPECT_EQ(w1.counter, "1/99");
    for (int w : {2, 3}) {
        SCOPED_TRACE(w);
        const WorldButton locked = worldButton(d, w);
        EXPECT_TRUE(locked.coverShown);
        EXPECT_FALSE(locked.counterShown);
        EXPECT_FALSE(locked.tappable);
    }

    // Winning level 99 opens level 100 and with it the second world.
    std::vector<Player> list = savedList();
    // Levels 1 to 100 are all 99 of the first world plus the first of the second, which gives the
    // counters 99/99 and 1/99 below.
    for (int l = 1; l <= 100; ++l) list[l - 1].UnLocked = true;
    list[98].Stars = 3;
    SettingsSerializer store;
    store.Maps = list;
    store.SavePref();
    startWorldSelect(d);
    EXPECT_EQ(worldButton(d, 1).counter, "99/99");
    const WorldButton w2 = worldButton(d, 2);
    EXPECT_FALSE(w2.coverShown);
    EXPECT_TRUE(w2.tappable);
    EXPECT_EQ(w2.counter, "1/99");
    EXPECT_FALSE(worldButton(d, 3).tappable);
    // A second seeding would have put the default list back over these records.
    EXPECT_EQ(savedList(), list) << "not seeded again";
    EXPECT_EQ(DataLoader::DataPlayer[98].Stars, 3);
}

// A world opens with its own first level, never with the last level of the world before it: the
// world screen shows it locked and a tap on it opens nothing.
TEST(ProgressLoading, AWorldOpensWithItsFirstLevelNotWithTheLastOneBefore) {
    struct Case {
        int lastOpen;             // levels 1 to lastOpen are open
        const char* counters[3];  // what each world shows; nullptr: locked
    };
    const Case cases[] = {
        {99, {"99/99", nullptr, nullptr}},
        {100, {"99/99", "1/99", nullptr}},
        {198, {"99/99", "99/99", nullptr}},
        {199, {"99/99", "99/99", "1/99"}},
    };
    for (const Case& c : cases) {
        resetProgressStatics();
        PlayDriver d;
        storeProgress([&](std::vector<Player>& l) {
            for (int i = 0; i < c.lastOpen; ++i) l[i].UnLocked = true;
        });
        for (int w = 1; w <= 3; ++w) {
            SCOPED_TRACE("levels 1-" + std::to_string(c.lastOpen) + " open, world " + std::to_string(w));
            Settings::SetInt("WORLD", w - 1);  // the strip opens at this world's page
            WorldData::world = -1;
            startWorldSelect(d);
            const WorldButton shown = worldButton(d, w);
            const bool open = c.counters[w - 1] != nullptr;
            EXPECT_EQ(shown.coverShown, !open);
            EXPECT_EQ(shown.counterShown, open);
            if (open) {
                EXPECT_EQ(shown.counter, c.counters[w - 1]);
            }

            engine::GameObject* button = d.find("World" + std::to_string(w));
            const engine::Vec3 p = engine::Camera::WorldToScreenPoint(button->worldPosition());
            d.press(p.x, p.y);
            d.frames(2);
            d.release(p.x, p.y);
            d.frames(3);
            EXPECT_EQ(d.eng->sceneName(), open ? "MapSelect" : "WorldSelect");
            EXPECT_EQ(WorldData::world, open ? w - 1 : -1);
        }
    }
}

// Saved data that cannot be used: the readable records are kept, the rest comes from the default
// list, the unusable text is kept aside, one message says so, and the game goes on.
TEST(ProgressLoading, UnusableSavedProgressIsMendedWithoutLosingWhatCanBeRead) {
    struct Case {
        const char* name;
        std::function<void()> store;
        const char* asideKey;  // where the unusable text goes
        std::vector<int> lost;  // levels whose record cannot be read and starts afresh
        bool allLost = false;   // no record can be read
    };
    // Levels 1-5 won with stars, 6 open.
    auto progress = [](std::vector<Player>& l) {
        for (int i = 0; i < 6; ++i) {
            l[i].UnLocked = true;
            l[i].Stars = i < 5 ? i % 3 + 1 : 0;
        }
    };
    auto text = [&] {
        SettingsSerializer s;
        s.Maps = defaultList();
        progress(s.Maps);
        return s.text();
    };
    const Case cases[] = {
        {"cut off after level 5",
         [&] {
             std::string t = text();
             Settings::SetString("DATA", t.substr(0, t.find("<Level>6</Level>") + 9));
             Settings::SetString("FIRSTTIME", "False");
         },
         "DATA", {6}},
        {"only 10 records",
         [&] {
             SettingsSerializer s;
             s.Maps = defaultList();
             progress(s.Maps);
             s.Maps.resize(10);
             s.SavePref();
             Settings::SetString("FIRSTTIME", "False");
         },
         "DATA", {}},
        {"a bad number in level 3",
         [&] {
             std::string t = text();
             t.replace(t.find("<Stars>", t.find("<Level>3</Level>")), 15, "<Stars>x</Stars>");
             Settings::SetString("DATA", t);
             Settings::SetString("FIRSTTIME", "False");
         },
         "DATA", {3}},
        {"a NUL in level 1",
         [&] {
             std::string t = text();
             t.insert(t.find("</Level>", t.find("<Level>1</Level>")), 1, '\0');
             Settings::SetString("DATA", t);
             Settings::SetString("FIRSTTIME", "False");
         },
         "DATA", {1}},
        {"stored as a number, not as text",
         [&] {
             Settings::SetInt("DATA", 12345);
             Settings::SetString("FIRSTTIME", "False");
         },
         "DATA", {}, true},
        {"FIRSTTIME neither True nor False",
         [&] {
             storeProgress(progress);
             Settings::SetString("FIRSTTIME", "maybe");
         },
         "FIRSTTIME", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetProgressStatics();
        PlayDriver d;
        c.store();
        const std::string unusable = *Settings::GetRaw(c.asideKey);
        startWorldSelect(d);

        EXPECT_EQ(Settings::GetString(std::string(c.asideKey) + ".broken"), unusable);
        int errors = 0;
        for (auto& line : d.eng->logLines) errors += line.rfind("error:", 0) == 0;
        EXPECT_EQ(errors, 1);
        EXPECT_TRUE(logged(*d.eng, std::string("\"") + c.asideKey + "\""));
        EXPECT_EQ(Settings::GetString("FIRSTTIME"), "False");

        ASSERT_EQ(DataLoader::DataPlayer.size(), 297u);
        const std::vector<Player> fresh = defaultList();
        std::vector<Player> expected = fresh;
        if (!c.allLost) progress(expected);
        for (int l : c.lost) expected[l - 1] = fresh[l - 1];
        EXPECT_EQ(DataLoader::DataPlayer, expected);
        EXPECT_EQ(savedList(), expected) << "the mended list is saved";
        EXPECT_EQ(worldButton(d, 1).counter, std::to_string(DataLoader::UnlockCount(expected, 0)) + "/99")
            << "the world scene shows the mended list";
    }
}

// A level list stored as another kind than text (in the real store: a row of a kind the game never
// writes) is not taken for no list: it is kept aside, every record is read from it, and it is stored
// again as text.
TEST(ProgressLoading, AListNotStoredAsTextKeepsItsProgress) {
    backend_tests::TempDir dir;
    {
        PlayDriver d;
        d.eng->setSettings(engine::backends::openSettings(dir.path().string()));
        storeProgress([](std::vector<Player>& l) {
            for (int i = 0; i < 40; ++i) l[i].UnLocked = true;
            l[38].Stars = 3;
        });
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET kind = 'blob' WHERE key = 'DATA'", nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    resetProgressStatics();
    PlayDriver d;
    d.eng->setSettings(engine::backends::openSettings(dir.path().string()));
    const std::string stored = *Settings::GetRaw("DATA");
    startWorldSelect(d);
    ASSERT_EQ(DataLoader::DataPlayer.size(), 297u);
    EXPECT_TRUE(DataLoader::DataPlayer[39].UnLocked);
    EXPECT_EQ(DataLoader::DataPlayer[38].Stars, 3);
    EXPECT_EQ(worldButton(d, 1).counter, "40/99");
    EXPECT_EQ(Settings::GetString("DATA.broken"), stored);
    EXPECT_EQ(savedList(), DataLoader::DataPlayer) << "stored again, as text";
    EXPECT_EQ(d.eng->logLines.size(), 1u);
    EXPECT_TRUE(logged(*d.eng, "it is not stored as text; every level record kept"));
}

// Saved progress found broken twice: each unusable text is kept, the second beside the first.
TEST(ProgressLoading, SettingAsideTheSameKeyTwiceKeepsBothTexts) {
    resetProgressStatics();
    PlayDriver d;
    Settings::SetString("FIRSTTIME", "False");
    for (const char* broken : {"<SettingsSerializer>first", "<SettingsSerializer>second"}) {
        Settings::SetString("DATA", broken);
        startWorldSelect(d);
        EXPECT_EQ(DataLoader::DataPlayer.size(), 297u);
    }
    EXPECT_EQ(Settings::GetString("DATA.broken"), "<SettingsSerializer>first");
    EXPECT_EQ(Settings::GetString("DATA.broken2"), "<SettingsSerializer>second");
    EXPECT_TRUE(logged(*d.eng, "kept under \"DATA.broken2\""));
}

// A missing or broken default list: one message naming the file, nothing stored, and the next
// start tries again.
TEST(ProgressLoading, ABrokenDefaultListIsReportedAndSeedingIsTriedAgain) {
    const fs::path dir = fs::temp_directory_path() / ("lodestar-worlddata-" + std::to_string(::getpid()));
    for (const char* broken : {"", "<SettingsSerializer><Maps><Player><Level>1</Level></Player></Maps>"}) {
        SCOPED_TRACE(broken);
        resetProgressStatics();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // When the text has no first character, no file is written and the round runs with a
        // missing list. The temporary stream closes at the end of the statement, so the text is on
        // disk before the engine reads it.
        if (*broken) std::ofstream(dir / "WorldData") << broken;
        engine::EngineConfig config;
        // The engine is built by hand here because its resources must come from the temporary
        // directory.
        config.resourcesDir = dir.string();
        engine::Engine eng(config);
        game::LaunchOptions options;
        options.scene = "WorldSelect";
        std::string error;
        eng.loadSceneNow(game::configure(eng, options, error));
        eng.step(1.0f / 60);

        EXPECT_FALSE(Settings::HasKey("DATA"));
        // FIRSTTIME has to stay absent, because setting it would make the next start treat the
        // store as seeded.
        EXPECT_FALSE(Settings::HasKey("FIRSTTIME"));
        ASSERT_EQ(eng.logLines.size(), 1u);
        EXPECT_NE(eng.logLines[0].find((dir / "WorldData").string()), std::string::npos) << eng.logLines[0];
        EXPECT_FALSE(eng.find("World1")->GetComponent<engine::BoxCollider>()->enabled);

        // Puts the good list in place while the same engine keeps running, so the reload below
        // must read the file anew. Overwriting is needed in the round that left a broken file
        // there.
        fs::copy_file(std::string(LODESTAR_SOURCE_RESOURCES) + "/WorldData", dir / "WorldData",
                      fs::copy_options::overwrite_existing);
        eng.loadScene("WorldSelect");
        eng.step(1.0f / 60);
        eng.step(1.0f / 60);
        EXPECT_EQ(Settings::GetString("FIRSTTIME"), "False");
        EXPECT_EQ(DataLoader::DataPlayer.size(), 297u);
        EXPECT_TRUE(eng.find("World1")->GetComponent<engine::BoxCollider>()->enabled);
    }
    fs::remove_all(dir);
}

// ---------------------------------------------------------------- level pages

struct LevelButton {
    engine::GameObject* obj;
    level* behaviour;
    // The label's text, then the names of the button's sprite and of the star sprite.
    std::string number, look, stars;
    bool starShown, tappable;
};

// Pages count from 1 and the index within a page from 0. The values returned below must keep the
// order of the struct's fields.
LevelButton levelButton(PlayDriver& d, int page, int index) {
    engine::GameObject* b = d.find("group" + std::to_string(page))->GetChild(index);
    auto* star = b->GetChild(0);
    return {b,
            b->GetComponent<level>(),
            b->GetChild(1)->GetComponent<engine::TextLabel>()->text,
            b->GetComponent<engine::SpriteDisplay>()->sprite.name,
            star->GetComponent<engine::SpriteDisplay>()->sprite.name,
            star->activeSelf(),
            b->GetComponent<engine::BoxCollider>()->enabled};
}

TEST(LevelPages, TheSecondWorldsLevelsOnFivePagesWithNumbersStarsAndLocks) {
    resetProgressStatics();
    PlayDriver d;
    storeProgress([](std::vector<Player>& l) {
        for (int i = 0; i < 100; ++i) l[i].UnLocked = true;
        l[149].UnLocked = true;
        l[149].Stars = 2;
    });
    WorldData::world = 1;
    d.loadScene("MapSelect");  // straight in: the list is loaded here
    d.frames(2);                // the layout, then the buttons' own start

    ASSERT_EQ(WorldData::Maps.size(), 99u);
    EXPECT_EQ(WorldData::Maps.front().Level, 100);
    const int perPage[] = {20, 20, 20, 20, 19};
    for (int p = 1; p <= 5; ++p) EXPECT_EQ(d.find("group" + std::to_string(p))->childCount(), perPage[p - 1]);

    // Places: the 20th level ends the first page, the 99th ends the fifth page's short row.
    EXPECT_EQ(levelButton(d, 1, 19).obj->localPosition, (engine::Vec3{2, -3.2f, 0}));
    EXPECT_EQ(levelButton(d, 5, 18).obj->localPosition, (engine::Vec3{1, -3.2f, 0}));
    EXPECT_EQ(levelButton(d, 1, 5).obj->localPosition, (engine::Vec3{0, -0.8f, 0}));
    EXPECT_NE(levelButton(d, 1, 0).obj->name.find("level1"), std::string::npos);

    const LevelButton first = levelButton(d, 1, 0);  // level 100, open, never won
    EXPECT_EQ(first.number, "1");
    EXPECT_EQ(first.stars, "stars_0");
    EXPECT_EQ(first.look, "level_button");
    EXPECT_TRUE(first.tappable);

    const LevelButton l150 = levelButton(d, 3, 10);  // the 51st level of the world
    EXPECT_EQ(l150.behaviour->map.Level, 150);
    EXPECT_EQ(l150.number, "51");
    EXPECT_EQ(l150.behaviour->lvshow, 51);
    EXPECT_EQ(l150.stars, "stars_2");

    const LevelButton locked = levelButton(d, 1, 1);  // level 101: its number, dimmed, with the lock
    EXPECT_EQ(locked.number, "2");
    EXPECT_EQ(locked.look, "level_button_locked");
    EXPECT_FALSE(locked.starShown);
    EXPECT_FALSE(locked.tappable);
}

}  // namespace
