#pragma once
// A fixed-step driver for the real game: an engine with the shipped resources plus the test
// fixtures (tests/fixtures/Maps/...), the game's scenes, and helpers to play with the pointer.
#include <memory>
#include <optional>
#include <string>

#include "board/BoardGrid.h"
#include "engine/Api.h"
#include "scenes/Launch.h"

struct PlayDriver {
    std::unique_ptr<engine::Engine> eng;
    static constexpr float kStep = 1.0f / 60.0f;

    explicit PlayDriver(std::uint32_t seed = 1);

    // Starts "PlayScene" straight away: level mode with the level file `map` (fixture or shipped),
    // or classic mode. `board` optionally gives the first fill (9 lines of 7, top row first).
    void startLevel(const std::string& map, int level = 1, const std::string& board = "");
    void startClassic(const std::string& board = "");
    // Loads any scene as the game would.
    void loadScene(const std::string& name);

    void frames(int n);
    void seconds(float s);  // rounds to whole frames
    // Pointer at the centre of a board position (screen pixels through the camera).
    void pressCell(int bx, int by);
    void moveCell(int bx, int by);
    void releaseCell(int bx, int by);
    void press(float px, float py);
    void release(float px, float py);
    void back();

    engine::GameObject* find(const std::string& name) const { return eng->find(name); }
    // Sounds asked for since the last call (by operation name), emptied by the call.
    std::vector<std::string> takeSounds();
};

// The first object named `name` among the descendants of `root`, depth first (nullptr: none).
engine::GameObject* findIn(engine::GameObject* root, const std::string& name);

// Writes a temporary file and returns its path (removed when the process ends is not needed).
std::string writeTempFile(const std::string& name, const std::string& text);
