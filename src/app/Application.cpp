#include "app/Application.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <thread>

#include "app/ContactSheet.h"
#include "app/DataLocation.h"
#include "engine/AnimationLibrary.h"
#include "engine/Api.h"
#include "engine/InputScript.h"
#include "engine/SpriteLibrary.h"
#include "engine/StateDump.h"
#include "engine/backends/Backends.h"

#ifndef LODESTAR_VERSION
#define LODESTAR_VERSION "dev"
#endif

namespace app {

namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr std::uint64_t kDefaultHeadlessFrames = 600;

// Why a folder cannot be the game data ("" when it can be).
std::string checkResources(const std::string& dir) {
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return dir + ": no such folder";
    for (const char* part : {"Maps", "Sprites"})
        if (!fs::is_directory(fs::path(dir) / part, ec))
            return dir + ": not the game's data (it has no " + part + " folder)";
    return "";
}

// Says why the last output failed: the reason errno gives, or a generic one.
std::string writeFailure(const std::string& what, const std::string& path) {
    const int err = errno;
    return "cannot write " + what + " " + path + (err ? std::string(": ") + std::strerror(err) : std::string());
}

engine::backends::RenderConfig renderConfig(engine::Engine& eng, float density) {
    engine::backends::RenderConfig rc;
    rc.sprites = &eng.sprites();
    rc.fontPath = eng.config().resourcesDir + "/Fonts/game.ttf";
    rc.referenceWidth = eng.screenWidth();
    rc.referenceHeight = eng.screenHeight();
    rc.density = density;
    return rc;
}

}  // namespace

int run(const CommandLine& cl) {
    if (cl.help) {
        std::cout << usageText();
        return 0;
    }
    if (cl.version) {
        std::cout << "lodestar " << LODESTAR_VERSION << "\n";
        return 0;
    }

    engine::EngineConfig config;
    config.resourcesDir = findResources(cl.resourcesDir, currentProgramPath());
    if (std::string why = checkResources(config.resourcesDir); !why.empty()) {
        std::cerr << "lodestar: " << (cl.resourcesDir.empty() ? "the game data " : "--resources ") << why << "\n";
        return 2;
    }
    config.seed = cl.seedGiven ? cl.seed
                               : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    engine::Engine eng(config);

    for (auto& e : eng.sprites().load(config.resourcesDir)) engine::Log::Error(e);
    for (auto& e : eng.animations().load(config.resourcesDir)) engine::Log::Error(e);

    if (!cl.contactSheet.empty()) return writeContactSheet(eng, cl.contactSheet, cl.density) ? 0 : 1;

    std::string dataNote;
    const std::string dataDir = cl.dataDir.empty() ? engine::backends::defaultDataDirectory(&dataNote) : cl.dataDir;
    if (!dataNote.empty()) engine::Log::Info(dataNote);
    try {
        eng.setSettings(engine::backends::openSettings(dataDir));
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("settings store unavailable, nothing will be saved: ") + e.what());
    }
    eng.setPlatform(engine::backends::createPlatform());

    std::optional<engine::InputScript> script;
    if (!cl.inputScript.empty()) {
        std::string error;
        script = engine::InputScript::load(cl.inputScript, error);
        if (!script) {
            std::cerr << "lodestar: " << error << "\n";
            return 2;
        }
    }

    std::unique_ptr<engine::backends::Window> window;
    if (cl.headless) {
        eng.setAudio(engine::backends::createSilentAudio());
    } else {
        window = engine::backends::createWindow("Lodestar", renderConfig(eng, 1.0f));
        if (!window) {
            std::cerr << "lodestar: cannot open a window (try --headless)\n";
            return 1;
        }
        eng.setAudio(engine::backends::createAudio(config.resourcesDir + "/Sounds"));
    }

    std::string error;
    std::string first = game::configure(eng, cl.launch, error);
    if (!error.empty()) {
        std::cerr << "lodestar: " << error << "\n";
        return 2;
    }
    try {
        if (!first.empty()) eng.loadSceneNow(first);
    } catch (const std::exception& e) {
        std::cerr << "lodestar: " << e.what() << "\n";
        return 1;
    }

    std::ofstream dumpStream;
    if (!cl.dumpState.empty() && cl.dumpEvery) {
        errno = 0;
        dumpStream.open(cl.dumpState);
        if (!dumpStream) {
            std::cerr << "lodestar: " << writeFailure("the state dump", cl.dumpState) << "\n";
            return 2;
        }
    }

    const std::uint64_t frames = cl.frames ? *cl.frames : (cl.headless ? kDefaultHeadlessFrames : 0);
    auto cells = [](int bx, int by) { return game::boardCellToScreen(bx, by); };
    auto last = std::chrono::steady_clock::now();
    try {
        while (!eng.quitRequested() && (frames == 0 || eng.frame() < frames)) {
            float dt = kFixedStep;
            if (window) {
                if (!window->poll(eng.input)) break;
                auto now = std::chrono::steady_clock::now();
                dt = std::chrono::duration<float>(now - last).count();
                last = now;
                if (dt > 0.1f) dt = 0.1f;  // a stall (window dragged, debugger) is not a leap in game time
            }
            if (script) script->apply(eng.frame() + 1, eng.input, cells);
            eng.step(dt);
            if (dumpStream.is_open() && eng.frame() % cl.dumpEvery == 0) {
                errno = 0;
                if (!(dumpStream << engine::dumpState(eng).dump() << "\n" << std::flush)) {
                    std::cerr << "lodestar: " << writeFailure("the state dump", cl.dumpState) << "\n";
                    return 1;
                }
            }
            if (cl.untilEnd && game::playEnded()) break;
            if (window) {
                window->renderer().present(eng.buildDrawList());
                // Never spin: vsync paces the loop, and this caps it where vsync is missing.
                auto spent = std::chrono::steady_clock::now() - last;
                auto budget = std::chrono::duration<float>(1.0f / 120.0f);
                if (spent < budget) std::this_thread::sleep_for(budget - spent);
            }
        }
    } catch (const std::exception& e) {
        std::cerr << "lodestar: " << e.what() << "\n";
        return 1;
    }

    if (!cl.dumpState.empty() && !cl.dumpEvery) {
        errno = 0;
        std::ofstream out(cl.dumpState);
        out << engine::dumpState(eng).dump(1) << "\n";
        out.close();
        if (!out) {
            std::cerr << "lodestar: " << writeFailure("the state dump", cl.dumpState) << "\n";
            return 1;
        }
    }
    if (!cl.screenshot.empty()) {
        auto offscreen = engine::backends::createOffscreenRenderer(renderConfig(eng, cl.density));
        if (!offscreen || !offscreen->screenshot(eng.buildDrawList(), cl.screenshot)) {
            std::cerr << "lodestar: cannot write the screenshot " << cl.screenshot << "\n";
            return 1;
        }
    }
    return eng.exitCode();
}

}  // namespace app
