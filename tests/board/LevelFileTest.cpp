// Level files: reading, the cell-code table, broken files, the shipped levels, cell creation.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "board/BoardCodes.h"
#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/JewelSpawn.h"
#include "play/MapLoader.h"
#include "scenes/LevelNames.h"
#include "progress/WorldData.h"
#include "support/PlayDriver.h"

namespace {

BoardGrid<int> readOk(const std::string& name) {
    std::string error;
    auto m = CellScript::mapReader(name, error);
    EXPECT_TRUE(m.has_value()) << name << ": " << error;
    return m ? *m : BoardGrid<int>{};
}

int cellObjects() {
    int n = 0;
    for (auto& c : CellScript::Cells.cells) n += c ? 1 : 0;
    return n;
}

}  // namespace

TEST(LevelFile, TopLineIsRowEightAndEntriesRunLeftToRight) {
    PlayDriver d;
    auto m = readOk("t4_ends_lf");
    EXPECT_EQ(m(0, 8), 1);
    EXPECT_EQ(m(6, 8), 7);
    EXPECT_EQ(m(2, 7), 14);
    EXPECT_EQ(m(1, 4), -7);
    EXPECT_EQ(m(3, 2), 0);
    EXPECT_EQ(m(0, 0), 9);
    EXPECT_EQ(m(6, 0), 3);
}

TEST(LevelFile, LineEndsSpacesAndBlankLinesAfterReadTheSame) {
    PlayDriver d;
    auto ref = readOk("t4_ends_lf");
    for (const char* name : {"t4_ends_crlf", "t4_ends_none", "t4_ends_extra", "t4_ends_spaces"}) {
        auto m = readOk(name);
        EXPECT_EQ(m.cells, ref.cells) << name;
    }
}

TEST(LevelFile, CellCodeTable) {
    struct Case {
        int code;
        bool valid;
    };
    const Case cases[] = {{-100, true}, {-1, true}, {0, true},   {1, true},   {9, true},   {10, false},
                          {11, false},  {13, false}, {14, true}, {15, true},  {16, false}, {19, false},
                          {20, false},  {24, true},  {35, true}, {94, true},  {95, true},  {96, false},
                          {100, false}, {104, false}, {105, false}};
    for (auto& c : cases) EXPECT_EQ(CellScript::validCode(c.code), c.valid) << c.code;
}

// Each broken file stops the build with one message naming the file, the place and the fault.
TEST(LevelFile, BrokenFilesGiveOneClearMessage) {
    struct Case {
        const char* name;
        std::vector<std::string> parts;
    };
    const Case cases[] = {
        {"t4_missing", {"Maps/t4_missing", "not found"}},
        {"t4_bad_empty", {"Maps/t4_bad_empty", "the file is empty"}},
        {"t4_bad_short", {"Maps/t4_bad_short", "line 9, column 7: 6 entries; seven cell codes"}},
        {"t4_bad_short_lf", {"Maps/t4_bad_short_lf", "line 9, column 7: 6 entries"}},
        {"t4_bad_word", {"Maps/t4_bad_word", "line 4, column 3: \"x1\" is not a whole number"}},
        {"t4_bad_tab", {"Maps/t4_bad_tab", "line 2, column 8: 8 entries (a tab at the end of the line?)"}},
        {"t4_bad_code", {"Maps/t4_bad_code", "line 5, column 7: cell code 16 is not one of"}},
        {"t4_bad_ten", {"Maps/t4_bad_ten", "line 1, column 1: cell code 10"}},
        {"t4_bad_big", {"Maps/t4_bad_big", "line 9, column 4: cell code 104"}},
        {"t4_bad_overflow", {"Maps/t4_bad_overflow", "line 3, column 6", "too large"}},
        {"", {"no name"}},
    };
    PlayDriver d;
    for (auto& c : cases) {
        std::string error;
        EXPECT_FALSE(CellScript::mapReader(c.name, error).has_value()) << c.name;
        for (auto& part : c.parts) EXPECT_NE(error.find(part), std::string::npos) << c.name << ": " << error;
    }
}

// A play started straight from the command line has no menu to go back to: the program ends with
// status 3 and nothing is built.
TEST(LevelFile, BrokenFileStopsThePlay) {
    PlayDriver d;
    d.startLevel("t4_bad_word");
    d.seconds(4);
    EXPECT_TRUE(d.eng->quitRequested());
    EXPECT_EQ(d.eng->exitCode(), 3);
    EXPECT_TRUE(CellScript::mapFailed);
    EXPECT_EQ(cellObjects(), 0);
    EXPECT_TRUE(CellScript::movedone);  // the set-up never ran
    EXPECT_FALSE(JewelSpawn::isRespawn);
    int errors = 0;
    for (auto& line : d.eng->logLines) errors += line.rfind("error:", 0) == 0 ? 1 : 0;
    EXPECT_EQ(errors, 1);
}

// A play reached through the menus goes back to them: the level list of the level's world, or
// the home menu in classic mode.
TEST(LevelFile, BrokenFileReachedFromTheMenusGoesBackToThem) {
    struct Case {
        std::uint8_t mode;
        int level;
        const char* menu;
        int world;
    };
    for (const Case c : {Case{1, 150, "MapSelect", 1}, Case{0, 1, "HomeScene", 0}}) {
        SCOPED_TRACE(c.menu);
        PlayDriver d;
        d.loadScene("HomeScene");
        d.frames(1);
        MapLoader::Mode = c.mode;
        MapLoader::MapPlayer = Player{c.level, "t4_missing", true, 0, 0};
        WorldData::world = 0;
        engine::SceneManager::LoadScene("PlayScene");
        d.frames(1);
        EXPECT_EQ(cellObjects(), 0);
        d.frames(1);
        EXPECT_EQ(d.eng->sceneName(), c.menu);
        EXPECT_EQ(WorldData::world, c.world);
        EXPECT_FALSE(d.eng->quitRequested());
    }
}

TEST(LevelFile, LevelModeMakesACellPerCodeAboveZero) {
    PlayDriver d;
    d.startLevel("t4_holes");
    int expected = 0;
    for (int c : CellScript::map.cells) expected += c > 0 ? 1 : 0;
    EXPECT_EQ(expected, 63 - 7 - 5);
    EXPECT_EQ(cellObjects(), expected);
    EXPECT_EQ(MapLoader::CellNotEmpty, expected);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) {
            EXPECT_EQ(static_cast<bool>(CellScript::Cells(x, y)), CellScript::map(x, y) > kHole) << x << "," << y;
            if (auto* cell = CellScript::Cells(x, y).get()) {
                EXPECT_EQ(cell->localPosition, engine::Vec3(x, y, -0.2f));
                EXPECT_EQ(cell->localScale, engine::Vec3(1.98f, 1.945f, 1));
                EXPECT_EQ(cell->GetComponent<Cell>()->Type, CellScript::map(x, y));
                EXPECT_EQ(cell->GetComponent<engine::SpriteDisplay>()->sprite.name, "cell_layer_1");
            }
        }
    // Holes never get jewels, in the top row or anywhere.
    d.seconds(6);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y)
            if (CellScript::map(x, y) <= kHole) {
                EXPECT_FALSE(JewelSpawn::JewelList(x, y)) << x << "," << y;
            }
}

TEST(LevelFile, ClassicModeMakesAClassicCellAtEveryPosition) {
    PlayDriver d;
    MapLoader::CellNotEmpty = 17;
    d.startClassic();
    EXPECT_EQ(cellObjects(), 63);
    EXPECT_EQ(MapLoader::CellNotEmpty, 17);
    for (auto& c : CellScript::Cells.cells) {
        EXPECT_EQ(c->GetComponent<engine::SpriteDisplay>()->sprite.name, "cell_classic");
        EXPECT_EQ(c->GetComponent<Cell>()->Type, 1);
    }
}

TEST(LevelFile, ClassicModeMakesCellsOnHolesToo) {
    PlayDriver d;
    d.startLevel("t4_holes");
    MapLoader::Mode = 0;
    d.eng->loadSceneNow("PlayScene");
    EXPECT_EQ(cellObjects(), 63);
    auto* cell = CellScript::Cells(0, 8).get();
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetComponent<Cell>()->Type, 0);
    EXPECT_EQ(cell->GetComponent<engine::SpriteDisplay>()->sprite.name, "cell_classic");
}

TEST(LevelFile, BoardSlidesInFromTheRightAndStopsExactly) {
    PlayDriver d;
    d.startLevel("t4_holes");
    auto* root = CellScript::Cells(0, 7)->parent();
    EXPECT_FLOAT_EQ(root->localPosition.x, 5.5f);
    d.seconds(2);
    EXPECT_FALSE(CellScript::movedone);
    EXPECT_LT(root->localPosition.x, 5.5f);
    d.seconds(1.5f);
    EXPECT_TRUE(CellScript::movedone);
    EXPECT_EQ(root->localPosition.x, -2.87f);
    // Started at or left of its resting place, one frame puts it there.
    root->localPosition.x = -4;
    CellScript::movedone = false;
    d.frames(1);
    EXPECT_EQ(root->localPosition.x, -2.87f);
    EXPECT_TRUE(CellScript::movedone);
}

// The shipped levels: all read, show every kind of cell between them, and each can be played.
TEST(LevelFile, ShippedLevelsAreSound) {
    PlayDriver d;
    namespace fs = std::filesystem;
    std::set<int> codes;
    std::set<std::string> names;
    for (auto& entry : fs::directory_iterator(fs::path(LODESTAR_SOURCE_RESOURCES) / "Maps")) {
        const std::string name = entry.path().filename().string();
        names.insert(name);
        auto m = readOk(name);
        int cells = 0;
        for (int x = 0; x < 7; ++x) {
            int column = 0;
            for (int y = 0; y < 9; ++y) {
                codes.insert(m(x, y));
                column += m(x, y) > kHole;
            }
            cells += column;
            // A column of one cell would be won the moment the star came to it; a column of none
            // splits the board into islands side by side, and the star never goes there.
            EXPECT_NE(column, 1) << name << ": column " << x << " has one cell";
        }
        // Some line of three cells that can hold free jewels.
        bool line = false;
        auto freeCell = [&](int x, int y) {
            return BoardGrid<int>::inside(x, y) && m(x, y) > kHole && m(x, y) <= kMostLayers;
        };
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 9; ++y)
                line = line || (freeCell(x, y) && freeCell(x + 1, y) && freeCell(x + 2, y)) ||
                       (freeCell(x, y) && freeCell(x, y + 1) && freeCell(x, y + 2));
        EXPECT_TRUE(line) << name;
        EXPECT_GE(cells, 20) << name;
        if (name != "classic") {
            EXPECT_TRUE(name[0] >= '1' && name[0] <= '3') << name;
        }
    }
    EXPECT_TRUE(names.count("classic"));
    for (int level : {1, 2, 3, 4, 5, 100, 199}) EXPECT_TRUE(names.count(game::levelFileName(level))) << level;
    for (int code : {0, 1, 2, 3, 5, 14, 24, 34, 15, 25, 35}) EXPECT_TRUE(codes.count(code)) << code;
    // A cell of four layers takes the lock rule for good: nothing falls into it once its first jewel
    // is gone, so it can never be cleared and the level could never be won.
    for (int code : {4, 44, 45}) EXPECT_FALSE(codes.count(code)) << code;
    auto classic = readOk("classic");
    for (int c : classic.cells) EXPECT_EQ(c, 1);
}

// Every shipped level starts: its first fill gives a jewel to every cell down to the first lock
// of each column and leaves a move, so the play can begin.
TEST(LevelFile, EveryShippedLevelFills) {
    namespace fs = std::filesystem;
    PlayDriver d;
    int levels = 0;
    for (auto& entry : fs::directory_iterator(fs::path(LODESTAR_SOURCE_RESOURCES) / "Maps")) {
        const std::string name = entry.path().filename().string();
        if (name == "classic") continue;
        d.startLevel(name);
        // Long steps reach the fill at 3.3 s quickly; the jewels need not have landed.
        auto filled = [] {
            for (auto& j : JewelSpawn::JewelList.cells)
                if (j) return true;
            return false;
        };
        for (int i = 0; i < 20 && !filled() && !CellScript::mapFailed; ++i) d.eng->step(0.25f);
        // A board that never offers a move is given up as broken, which ends a headless run.
        ASSERT_FALSE(CellScript::mapFailed || d.eng->quitRequested()) << name;
        for (int x = 0; x < 7; ++x)
            for (int y = 8; y >= 0; --y) {
                const int code = CellScript::map(x, y);
                if (code <= kHole) continue;
                EXPECT_TRUE(JewelSpawn::JewelList(x, y)) << name << ": no jewel at (" << x << ", " << y << ")";
                if (code >= kFirstEffectCode && CellScript::followsLockRule(code)) break;
            }
        ++levels;
    }
    EXPECT_EQ(levels, 297);
}
