/*
 * Drives the game engine from tests without real time passing. A start function fills in launch
 * options and loads the first scene, the pointer functions write straight into the engine's input,
 * and frames() then steps the engine by a fixed 1/60 second. Input calls run no frame themselves,
 * so a test must step after them for the game to react.
 */
#include "support/PlayDriver.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/AnimationLibrary.h"
#include "engine/SpriteLibrary.h"

#ifndef LODESTAR_SOURCE_RESOURCES
// Used when the build defines no path; being relative, it depends on the directory the tests run
// from.
#define LODESTAR_SOURCE_RESOURCES "Resources"
#endif
#ifndef LODESTAR_TEST_FIXTURES
#define LODESTAR_TEST_FIXTURES "tests/fixtures"
#endif

PlayDriver::PlayDriver(std::uint32_t seed) {
    engine::EngineConfig config;
    config.resourcesDir = LODESTAR_SOURCE_RESOURCES;
    config.resourceOverlays = {LODESTAR_TEST_FIXTURES};
    config.seed = seed;
    eng = std::make_unique<engine::Engine>(config);
    eng->sprites().load(config.resourcesDir);
    eng->animations().load(config.resourcesDir);
}

namespace {
// Turns a configuration error into an exception before any scene is loaded, so a bad map or board
// fails the test at its start.
void launch(engine::Engine& eng, game::LaunchOptions options) {
    std::string error;
    std::string first = game::configure(eng, options, error);
    if (!error.empty()) throw std::runtime_error(error);
    eng.loadSceneNow(first);
}
}  // namespace

void PlayDriver::startLevel(const std::string& map, int level, const std::string& board) {
    game::LaunchOptions o;
    o.map = map;
    o.level = level;
    // Set even when the caller leaves the level at its default of 1.
    o.levelGiven = true;
    o.headless = true;
    // The options take a file rather than text, so the board goes through a temporary one; an
    // empty board leaves the option unset.
    if (!board.empty()) o.boardFile = writeTempFile("board.txt", board);
    launch(*eng, o);
}

void PlayDriver::startClassic(const std::string& board) {
    game::LaunchOptions o;
    o.classic = true;
    o.headless = true;
    if (!board.empty()) o.boardFile = writeTempFile("board.txt", board);
    launch(*eng, o);
}

void PlayDriver::loadScene(const std::string& name) {
    game::LaunchOptions o;
    o.scene = name;
    o.headless = true;
    launch(*eng, o);
}

void PlayDriver::frames(int n) {
    for (int i = 0; i < n; ++i) eng->step(kStep);
}

// Adding 0.5 before the cut rounds to the nearest frame: 0.99 s is 59.4 frames, becomes 59.9 and
// runs 59.
void PlayDriver::seconds(float s) { frames(static_cast<int>(s * 60.0f + 0.5f)); }

namespace {
engine::Vec3 cellPixel(int bx, int by) {
    auto p = game::boardCellToScreen(bx, by);
    // Reached when a cell function is called before a scene with a board is up. The callers
    // convert the cell first, so their input flags stay unchanged.
    if (!p) throw std::runtime_error("no board in this scene");
    return *p;
}
}  // namespace

void PlayDriver::pressCell(int bx, int by) {
    eng->input.pointer = cellPixel(bx, by);
    eng->input.pressed = true;
    eng->input.held = true;
}

// Leaves the pressed and held flags alone, so between a press and a release this is a drag.
void PlayDriver::moveCell(int bx, int by) { eng->input.pointer = cellPixel(bx, by); }

void PlayDriver::releaseCell(int bx, int by) {
    eng->input.pointer = cellPixel(bx, by);
    eng->input.released = true;
    eng->input.held = false;
}

void PlayDriver::press(float px, float py) {
    eng->input.pointer = {px, py, 0};
    eng->input.pressed = true;
    eng->input.held = true;
}

void PlayDriver::release(float px, float py) {
    eng->input.pointer = {px, py, 0};
    eng->input.released = true;
    eng->input.held = false;
}

void PlayDriver::back() { eng->input.back = true; }

std::vector<std::string> PlayDriver::takeSounds() {
    // Must be a reference: the clear has to empty the log itself, which is reached through the
    // class and not through this engine.
    auto& list = engine::DumpLog::lists()["sounds"];
    auto out = list;
    list.clear();
    return out;
}

engine::GameObject* findIn(engine::GameObject* root, const std::string& name) {
    if (!root) return nullptr;
    for (auto& child : root->children()) {
        if (child->name == name) return child.get();
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a shallower one further on. The root's own name is never compared.
        if (auto* found = findIn(child.get(), name)) return found;
    }
    return nullptr;
}

std::string writeTempFile(const std::string& name, const std::string& text) {
    // The process id keeps test programs running at the same time apart. Within one process, the
    // same name overwrites the earlier file.
    auto dir = std::filesystem::temp_directory_path() / ("lodestar-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto path = dir / name;
    // The unnamed stream closes at the end of this statement, so the text is written out before
    // the path is returned.
    std::ofstream(path) << text;
    return path.string();
}
