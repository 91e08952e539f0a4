#pragma once
#include <optional>
#include <string>

#include "board/BoardGrid.h"
#include "engine/Engine.h"

namespace game {

// What the command line asks the game to start with.
struct LaunchOptions {
    std::string scene;      // --scene NAME ("" = the game's first scene)
    int level = 1;          // --level L
    bool levelGiven = false;
    std::string map;        // --map NAME: a level file played in level mode
    bool classic = false;   // --classic
    std::string boardFile;  // --board FILE: start position of the first fill
    std::string boardText;  // or that position itself (a replay carries it); boardFile names it
    bool autoplay = false;  // --autoplay
    bool greedy = false;    // --autoplay=greedy: the stronger bot
    bool player = false;    // --autoplay=player: the player-speed bot
    std::optional<std::string> catalogue;  // --catalogue URL: the games catalogue for this run ("" none)
    std::string language;        // --lang CODE: the language of the game's texts ("" the setting or the system's)
    std::string systemLanguage;  // the system's: its locale (LANG ...) or the browser's languages, comma-separated
    bool headless = false;
};

// The largest start-position file read.
constexpr std::size_t kMaxBoardFileBytes = 64 << 10;

// A start position for --board: nine lines of seven entries separated by spaces or tabs, top row
// first, each a jewel type or '.' (-1 in the grid). `path` names the file in messages.
std::optional<BoardGrid<int>> parseBoard(const std::string& text, const std::string& path, std::string& error);

// Registers the game's scenes and applies the launch options. Returns the scene to load first,
// or "" with `error` set when the options cannot be honoured.
std::string configure(engine::Engine& engine, const LaunchOptions& options, std::string& error);

// The play in progress has been won or lost.
bool playEnded();

// Screen pixels of the centre of a board position in the running play, for input scripts.
std::optional<engine::Vec3> boardCellToScreen(int bx, int by);

}  // namespace game
