#include "scenes/Launch.h"

#include <fstream>
#include <sstream>

#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "scenes/LevelNames.h"
#include "scenes/SceneCatalog.h"

namespace game {

namespace {

const char* const kFirstScenes[] = {"Loading", "HomeScene", "PlayScene"};

// A start position: nine lines of seven entries, top row first; a jewel type or '.' for a draw.
std::optional<BoardGrid<int>> readBoardFile(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = path + ": cannot open the board file";
        return std::nullopt;
    }
    BoardGrid<int> board;
    board.fill(-1);
    std::string line;
    int row = 0, lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        if (row == kBoardRows) {
            error = path + ":" + std::to_string(lineNo) + ": more than nine rows";
            return std::nullopt;
        }
        std::istringstream ls(line);
        std::string entry;
        int col = 0;
        while (ls >> entry) {
            if (col == kBoardCols) {
                error = path + ":" + std::to_string(lineNo) + ": more than seven entries";
                return std::nullopt;
            }
            int value = -1;
            if (entry != ".") {
                try {
                    std::size_t used = 0;
                    value = std::stoi(entry, &used);
                    if (used != entry.size()) throw std::invalid_argument(entry);
                } catch (const std::exception&) {
                    value = -2;
                }
                if (value != 9 && value != 99 && (value < 0 || value > 6)) {
                    error = path + ":" + std::to_string(lineNo) + ": entry " + std::to_string(col + 1) + " \"" +
                            entry + "\" is not a jewel type (0 to 6, 9, 99) or '.'";
                    return std::nullopt;
                }
            }
            board(col, kBoardRows - 1 - row) = value;
            ++col;
        }
        if (col != kBoardCols) {
            error = path + ":" + std::to_string(lineNo) + ": " + std::to_string(col) + " entries, seven expected";
            return std::nullopt;
        }
        ++row;
    }
    if (row != kBoardRows) {
        error = path + ": " + std::to_string(row) + " rows, nine expected";
        return std::nullopt;
    }
    return board;
}

}  // namespace

std::string configure(engine::Engine& engine, const LaunchOptions& options, std::string& error) {
    for (auto& [name, builder] : SceneCatalog::all()) engine.registerScene(name, builder);
    Touch::autoplayEnabled = options.autoplay;
    if (!options.boardFile.empty()) {
        JewelSpawn::startBoard = readBoardFile(options.boardFile, error);
        if (!JewelSpawn::startBoard) return "";
    }

    // Straight into a play: a level file, classic mode, or the play scene with nothing chosen yet
    // (then classic mode, which needs no level record).
    const bool playSceneFirst = options.scene == "PlayScene" ||
                                (options.scene.empty() && !engine.hasScene("Loading") && !engine.hasScene("HomeScene"));
    const bool directPlay = !options.map.empty() || options.classic || (options.levelGiven && options.scene.empty()) ||
                            (playSceneFirst && !MapLoader::MapPlayer.Name);
    if (directPlay) {
        Player record;
        record.Level = options.level;
        record.UnLocked = true;
        const bool classic = options.classic || (options.map.empty() && !options.levelGiven);
        if (classic) {
            record.Name = "classic";
            record.HightScore = 0;
            try {
                record.HightScore = std::stoll(engine::Settings::GetString("ClassicHightScore", "0"));
            } catch (const std::exception&) {
            }
            MapLoader::Mode = 0;
            MapLoader::score = 0;
        } else {
            record.Name = options.map.empty() ? levelFileName(options.level) : options.map;
            MapLoader::Mode = 1;
        }
        MapLoader::MapPlayer = record;
        if (!engine.hasScene("PlayScene")) {
            error = "the play scene is not available in this build";
            return "";
        }
        return "PlayScene";
    }
    if (!options.scene.empty()) {
        if (!engine.hasScene(options.scene)) {
            error = "no scene named \"" + options.scene + "\"";
            return "";
        }
        return options.scene;
    }
    for (const char* name : kFirstScenes)
        if (engine.hasScene(name)) return name;
    return "";
}

bool playEnded() { return Menu::IsWin || Menu::IsLose; }

std::optional<engine::Vec3> boardCellToScreen(int bx, int by) {
    if (!engine::Engine::hasCurrent() || !BoardGrid<int>::inside(bx, by)) return std::nullopt;
    auto* screen = engine::Object::Find("Screen");
    auto* spawn = screen ? screen->GetComponent<JewelSpawn>() : nullptr;
    if (!spawn || !spawn->parent) return std::nullopt;
    engine::Vec3 world = spawn->parent->TransformPoint({static_cast<float>(bx), static_cast<float>(by), 0});
    return engine::Camera::WorldToScreenPoint(world);
}

}  // namespace game
