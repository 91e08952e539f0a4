/*
 * Turns start-up options into the state a run begins with and the name of the scene to load first.
 * The options are not passed to scenes: they are written into static members of the board, touch,
 * catalogue and map-loading classes, which must be set before the chosen scene is built.
 * Start-position text is checked strictly on the way, and one bad entry stops the launch with a
 * message. Two small queries let outside code follow a running play: whether it has ended, and
 * where a cell lies on screen.
 */
#include "scenes/Launch.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/JewelSpawn.h"
#include "catalogue/CatalogueAddress.h"
#include "engine/Api.h"
#include "engine/DataFile.h"
#include "input/Touch.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "progress/DataLoader.h"
#include "scenes/GlobalConsts.h"
#include "scenes/LevelNames.h"
#include "scenes/SceneCatalog.h"

namespace game {

// Works line by line and gives up at the first fault, so a returned grid has had every cell
// written from the text. `error` is set only on failure. Columns in messages count entries, not
// characters.
std::optional<BoardGrid<int>> parseBoard(const std::string& text, const std::string& path, std::string& error) {
    BoardGrid<int> board;
    board.fill(-1);
    std::istringstream in(text);
    std::string line;
    int row = 0, lineNo = 0;
    auto fail = [&](int column, const std::string& what) {
        error = path + ", line " + std::to_string(lineNo) + (column ? ", column " + std::to_string(column) : "") +
                ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Blank lines are skipped but still counted in lineNo, so messages match the file and
        // trailing blank lines do no harm.
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (row == kBoardRows) return fail(0, "more than nine rows; nine lines of seven entries expected");
        std::istringstream ls(line);
        std::string entry;
        int col = 0;
        while (ls >> entry) {
            // Checked before the entry is stored, so an eighth entry never reaches the grid.
            if (col == kBoardCols) return fail(col + 1, "more than seven entries; seven expected");
            int value = -1;
            if (entry != ".") {
                // A colour jewel may carry a power, written after its type: 3b a bomb, 3r row and
                // 3c column lightning, 3t a clock; it is held in the hundreds.
                static const std::string kPowers = "brct";
                // Only a two-character entry can carry a power: "3b" does, while "+3b" fails below
                // because the number stops short of the end.
                const std::size_t power = entry.size() == 2 ? kPowers.find(entry[1]) : std::string::npos;
                value = -2;
                const char* end = entry.data() + entry.size() - (power != std::string::npos ? 1 : 0);
                // from_chars does not accept a leading '+', so it is stepped over here; `end`
                // leaves out the power letter.
                auto [ptr, ec] = std::from_chars(entry.data() + (entry[0] == '+' ? 1 : 0), end, value);
                // "3x" parses as 3 but stops early; resetting to -2 makes such leftovers fail the
                // type check like unreadable text.
                if (ec != std::errc() || ptr != end) value = -2;
                const bool colour = value >= 0 && value < kClassicColours;
                if ((!colour && value != kColourBomb && value != kStarJewel) || (power != std::string::npos && !colour))
                    return fail(col + 1, engine::quoted(entry) +
                                             " is not a jewel type (0 to 6, 9, 99), a colour jewel with a power "
                                             "(3b bomb, 3r row lightning, 3c column lightning, 3t clock) or '.'");
                // The letter's place in kPowers gives the hundreds: "3b" becomes 3 + 100 = 103 and
                // "3t" becomes 3 + 400 = 403.
                if (power != std::string::npos) value += 100 * static_cast<int>(power + 1);
            }
            // Text runs from the top row down while grid y counts up from the bottom, so the first
            // line goes to y 8 and the ninth to y 0.
            board(col, kBoardRows - 1 - row) = value;
            ++col;
        }
        if (col != kBoardCols) return fail(col + 1, std::to_string(col) + " entries, seven expected");
        ++row;
    }
    if (row != kBoardRows) {
        error = path + ": " + std::to_string(row) + " rows, nine lines of seven entries expected";
        return std::nullopt;
    }
    return board;
}

namespace {

// A start position: nine lines of seven entries, top row first; a jewel type or '.' for a draw.
std::optional<BoardGrid<int>> readBoardFile(const std::string& path, std::string& error) {
    auto text = engine::readDataFile(path, kMaxBoardFileBytes, error);
    if (!text) {
        error = path + ": the board file " + error;
        return std::nullopt;
    }
    return parseBoard(*text, path, error);
}

}  // namespace

std::string configure(engine::Engine& engine, const LaunchOptions& options, std::string& error) {
    // The play scene is registered without the wrapper, as building it must leave
    // quitOnBrokenLevel as set further down. The wrapper clears the flag when another scene is
    // built, not at registration.
    for (auto& [name, builder] : SceneCatalog::all()) {
        if (name == GlobalConsts::SCENE_PLAY) {
            engine.registerScene(name, builder);
            continue;
        }
        // Once a menu has been shown, a level that cannot be played goes back to it.
        engine.registerScene(name, [build = builder](engine::Engine& e) {
            CellScript::quitOnBrokenLevel = false;
            build(e);
        });
    }
    Touch::autoplayEnabled = options.autoplay;
    Touch::autoplayGreedy = options.autoplay && options.greedy;
    Touch::autoplayPlayer = options.autoplay && options.player;
    CatalogueAddress::ForThisRun = options.catalogue;
    // Text wins over the file, which is then not read; its name only labels messages.
    if (!options.boardText.empty()) {
        JewelSpawn::startBoard = parseBoard(options.boardText, options.boardFile, error);
        if (!JewelSpawn::startBoard) return "";
    } else if (!options.boardFile.empty()) {
        JewelSpawn::startBoard = readBoardFile(options.boardFile, error);
        if (!JewelSpawn::startBoard) return "";
    }

    // Straight into a play: a level file, classic mode, or the play scene with nothing chosen yet
    // (then classic mode, which needs no level record).
    const bool playSceneFirst = options.scene == GlobalConsts::SCENE_PLAY;
    // A level number alone starts a play, but with another scene named it does not; a map or
    // classic mode starts one whatever scene is named. If the play scene is asked for and
    // MapPlayer already has a name, that record is kept and the scene is returned further down.
    const bool directPlay = !options.map.empty() || options.classic || (options.levelGiven && options.scene.empty()) ||
                            (playSceneFirst && !MapLoader::MapPlayer.Name);
    CellScript::quitOnBrokenLevel = directPlay || playSceneFirst;
    if (directPlay) {
        // Classic wins over a map. Asking for just the play scene also ends here, at
        // options.level, which is 1 by default.
        const bool classic = options.classic || (options.map.empty() && !options.levelGiven);
        if (classic) {
            MapLoader::NewClassicGame(options.level);
        } else {
            Player record;
            record.Level = options.level;
            record.UnLocked = true;
            record.Name = options.map.empty() ? levelFileName(options.level) : options.map;
            // A level of the game plays with its saved record (best score, stars), so a win is
            // saved; a level file tried out in its place plays as a bare record.
            const std::vector<Player> saved = DataLoader::StoredList();
            const int index = options.level - 1;
            // Saved records are looked up by position, level 5 at index 4, and the names must
            // match too: a different map given with that level fails the test and keeps the bare
            // record.
            if (index >= 0 && index < static_cast<int>(saved.size()) && saved[index].name() == record.name()) {
                record = saved[index];
                // The saved copy replaced the whole record, including the unlock set above, so a
                // level still locked in the saved list has to be opened again.
                record.UnLocked = true;
            }
            MapLoader::Mode = 1;
            MapLoader::MapPlayer = record;
        }
        if (!engine.hasScene(GlobalConsts::SCENE_PLAY)) {
            error = "the play scene is not available in this build";
            return "";
        }
        return GlobalConsts::SCENE_PLAY;
    }
    if (!options.scene.empty()) {
        if (!engine.hasScene(options.scene)) {
            error = "no scene named " + engine::quoted(options.scene) + " (the game's scenes: Loading, HomeScene, "
                    "WorldSelect, MapSelect, PlayScene)";
            return "";
        }
        return options.scene;
    }
    // The game's first scene: the splash.
    if (!engine.hasScene(GlobalConsts::SCENE_LOADING)) {
        error = "the splash scene is not available in this build";
        return "";
    }
    return GlobalConsts::SCENE_LOADING;
}

bool playEnded() { return Menu::ended(); }

// Gives nothing when there is no engine, the cell is off the board or no play scene is up. `by`
// counts from the bottom row.
std::optional<engine::Vec3> boardCellToScreen(int bx, int by) {
    if (!engine::Engine::hasCurrent() || !BoardGrid<int>::inside(bx, by)) return std::nullopt;
    auto* screen = engine::Object::Find("Screen");
    // The splash scene has a "Screen" object as well, so finding one is not enough; the JewelSpawn
    // component marks the play.
    auto* spawn = screen ? screen->GetComponent<JewelSpawn>() : nullptr;
    if (!spawn || !spawn->parent) return std::nullopt;
    // The jewel parent's local units are board steps, so cell indices serve directly as
    // coordinates, and its transform brings in the board's scale and place on this screen.
    engine::Vec3 world = spawn->parent->TransformPoint({static_cast<float>(bx), static_cast<float>(by), 0});
    return engine::Camera::WorldToScreenPoint(world);
}

}  // namespace game
