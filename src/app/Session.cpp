/*
 * Builds everything a run needs before its first frame. Session::open() goes through the steps in
 * a fixed order and stops at the first that does not return kReady, handing its value on as the
 * exit status: 2 for options or data that cannot be used, 1 for something that failed while
 * starting. Each step rests on earlier ones: the replay decides the launch options, seed and
 * screen, the window gives the size the recorder notes, and the recorder wraps the settings and
 * downloads before the language is read from them.
 */
#include "app/Session.h"

#include <chrono>
#include <filesystem>
#include <iostream>

#include "app/ContactSheet.h"
#include "app/DataLocation.h"
#include "app/GameLanguage.h"
#include "app/Recordings.h"
#include "engine/AnimationLibrary.h"
#include "engine/Api.h"
#include "engine/DataFile.h"
#include "engine/Languages.h"
#include "engine/SpriteLibrary.h"
#include "engine/WebRequest.h"

#ifndef LODESTAR_VERSION
// Builds without a version all count as the same one, so an option that is unknown in a recording
// made by another such build is an error and not a note.
#define LODESTAR_VERSION "dev"
#endif

namespace app {

namespace {

// Why a folder cannot be the game data ("" when it can be).
std::string checkResources(const std::string& dir) {
    namespace fs = std::filesystem;
    // The overloads taking an error code do not throw, so a folder that cannot be looked at is
    // reported like a missing one.
    std::error_code ec;
    if (!fs::is_directory(dir, ec)) return dir + ": no such folder";
    for (const char* part : {"Maps", "Sprites"})
        if (!fs::is_directory(fs::path(dir) / part, ec))
            return dir + ": not the game's data (it has no " + part + " folder)";
    return "";
}

// Hands the status back so that a step can give its message and end in one return.
int refuse(const std::string& why, int status) {
    std::cerr << "lodestar: " << why << "\n";
    return status;
}

}  // namespace

// Sets what the window and the screenshot have in common; the output size is left to the caller.
// The config points at the engine's own sprites, so it must not be used after the engine is gone.
engine::backends::RenderConfig renderConfig(engine::Engine& eng, float density) {
    engine::backends::RenderConfig rc;
    rc.sprites = &eng.sprites();
    rc.fontPath = eng.config().resourcesDir + "/Fonts/game.ttf";
    rc.referenceWidth = eng.screenWidth();
    rc.referenceHeight = eng.screenHeight();
    rc.density = density;
    return rc;
}

int Session::open(const CommandLine& cl) {
    if (int status = readReplay(cl); status != kReady) return status;
    if (int status = makeEngine(cl); status != kReady) return status;
    // The sheet needs just the engine and its sprites, so the run ends here, before a window, a
    // recorder or the settings are opened.
    if (!cl.contactSheet.empty()) return writeContactSheet(*engine, cl.contactSheet, cl.density) ? 0 : 1;
    if (int status = readInputScript(cl); status != kReady) return status;
    if (int status = openWindow(cl); status != kReady) return status;
    if (int status = startRecorder(cl); status != kReady) return status;
    connectServices(cl);
    return loadFirstScene();
}

// A replay starts the way its recording's session did.
int Session::readReplay(const CommandLine& cl) {
    launch = cl.launch;
    launch.systemLanguage = engine::systemLocale();  // a replay's is the recorded one
    if (cl.replay.empty()) {
        if (!launch.boardFile.empty()) {
            // What a recording of this run carries; when it cannot be read, the play set-up says why.
            std::string ignored;
            // A failed read leaves the text empty, and recordedOptions then writes no board.
            launch.boardText = engine::readDataFile(launch.boardFile, game::kMaxBoardFileBytes, ignored).value_or("");
        }
        return kReady;
    }
    std::string error;
    replay = engine::Recording::load(cl.replay, LODESTAR_VERSION, error);
    // On success the launch options are entirely those of the recording; the command line's were a
    // starting value that this call clears.
    if (!replay || !launchOptionsOf(*replay, LODESTAR_VERSION, launch, error)) return refuse(error, 2);
    if (replay->firstFrame() > 1)
        return refuse(cl.replay + ": it starts at frame " + std::to_string(replay->firstFrame()) +
                          " of its session (the earlier frames were not kept), so the game state it starts from is "
                          "unknown and it cannot be replayed",
                      2);
    for (auto& note : replay->notes()) std::cerr << "lodestar: " << note << "\n";
    return kReady;
}

int Session::makeEngine(const CommandLine& cl) {
    engine::EngineConfig config;
    config.resourcesDir = findResources(cl.resourcesDir, currentProgramPath());
    if (std::string why = checkResources(config.resourcesDir); !why.empty())
        return refuse((cl.resourcesDir.empty() ? "the game data " : "--resources ") + why, 2);
    // Cut to 32 bits, which keeps the fast-changing low part, so runs get different seeds.
    const auto clock = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    // A replay's seed wins over --seed, and --seed over the clock. The flag is tested and not the
    // number, so a seed of 0 can be asked for.
    config.seed = replay ? replay->seed() : cl.seedGiven ? cl.seed : clock;
    // The screen: a replay's recorded one, the size asked for, else the layout's own 480 x 800 (a
    // window reports its real size once it is open).
    if (replay) {
        // A recorded size that is not positive keeps the default, for width and height separately.
        config.screenWidth = replay->screenWidth() > 0 ? replay->screenWidth() : config.screenWidth;
        config.screenHeight = replay->screenHeight() > 0 ? replay->screenHeight() : config.screenHeight;
    } else if (cl.windowWidth > 0) {
        config.screenWidth = cl.windowWidth;
        config.screenHeight = cl.windowHeight;
    }
    engine = std::make_unique<engine::Engine>(config);
    // A sprite or animation that fails to load is logged, and the run goes on without stopping
    // here.
    for (auto& e : engine->sprites().load(config.resourcesDir)) engine::Log::Error(e);
    for (auto& e : engine->animations().load(config.resourcesDir)) engine::Log::Error(e);
    return kReady;
}

int Session::readInputScript(const CommandLine& cl) {
    if (cl.inputScript.empty()) return kReady;
    std::string error;
    script = engine::InputScript::load(cl.inputScript, error);
    return script ? kReady : refuse(error, 2);
}

int Session::openWindow(const CommandLine& cl) {
    if (cl.headless) {
        // Without a window the engine keeps the screen size it was made with.
        engine->setAudio(engine::backends::createSilentAudio());
        return kReady;
    }
    auto look = renderConfig(*engine, 1.0f);
    look.outputWidth = cl.windowWidth;
    look.outputHeight = cl.windowHeight;
    using engine::backends::Drawing;
    // Any other renderer text, an empty one included, leaves the choice to the backend.
    look.drawing = cl.renderer == "software" ? Drawing::Software
                   : cl.renderer == "gpu"    ? Drawing::Gpu
                                             : Drawing::Automatic;
    window = engine::backends::createWindow("Lodestar", look);
    if (!window) return refuse("cannot open a window (try --headless)", 1);
    // Opened after the first frame.
    engine->setAudio(engine::backends::createLaterAudio(engine->config().resourcesDir + "/Sounds"));
    // The first scene is laid out for the window as it opened.
    engine::InputState& first = replay ? windowInput : engine->input;
    // In a replay the window's input goes to windowInput, apart from the engine's, which the
    // recording feeds. The window's size is not passed on either, so the game keeps its recorded
    // screen.
    window->poll(first);
    if (!replay) engine->setOutputSize(first.outputWidth, first.outputHeight);
    return kReady;
}

// A window session is always recorded, into the ring that F9 keeps; --record streams it to a file.
int Session::startRecorder(const CommandLine& cl) {
    // The recorder stays null in a replay and in a headless run without --record, so later steps
    // test it before use.
    if (replay || (cl.headless && cl.record.empty())) return kReady;
    // Read after the window has opened and been polled, so the recording starts with the real size
    // and not the one asked for.
    const engine::Engine::Size output = engine->outputSize();
    recorder = std::make_unique<engine::Recorder>(engine::Recorder::Start{
        LODESTAR_VERSION, engine->config().seed, output.width, output.height, recordedOptions(launch)});
    std::string error;
    if (!cl.record.empty() && !recorder->streamTo(cl.record, error)) return refuse(error, 2);
    return kReady;
}

// The settings store, the URL opener and the downloader. A replay touches none of the player's: its
// settings and downloads come back from the recording, in the same frames, and it opens no pages.
void Session::connectServices(const CommandLine& cl) {
    std::string dataNote;
    dataDir = cl.dataDir.empty() ? engine::backends::defaultDataDirectory(&dataNote) : cl.dataDir;
    if (!dataNote.empty()) engine::Log::Info(dataNote);
    if (replay) {
        // The game reads its settings from the recording here, and the return below comes before
        // the player's store, platform and downloader are made.
        engine->setSettings(replay->settingsStore());
        engine->downloads().setDownloader(replay->downloader());
        return;
    }
    std::unique_ptr<engine::SettingsStore> store;
    // A store that cannot be opened does not end the run: the pointer stays null and the game goes
    // on without saving.
    try {
        store = engine::backends::openSettings(dataDir);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("settings store unavailable, nothing will be saved: ") + e.what());
    }
    // The recorder is put between the game and the store, so that settings are recorded as they
    // are read. It is handed the pointer even when opening failed, and the engine gets a store
    // only if one comes back.
    if (recorder) store = recorder->watchSettings(std::move(store));
    if (store) engine->setSettings(std::move(store));
    engine->setPlatform(engine::backends::createPlatform());
    if (recorder) engine->downloads().setDownloader(recorder->watchDownloads(engine::backends::createDownloader()));
    else engine->downloads().setDownloader(engine::backends::createDownloader());
}

int Session::loadFirstScene() {
    // Has to follow connectServices, since the language may come from the settings: the player's,
    // or in a replay the recorded ones. It comes before the first scene so that its texts can be
    // in that language.
    engine->setTranslations(gameTranslations(launch, engine->settings(), currentProgramPath()));
    std::string error;
    // An error text here means the launch options cannot be used, hence status 2; an exception
    // while the scene loads gives 1. An empty scene name without an error loads nothing and still
    // counts as ready.
    std::string first = game::configure(*engine, launch, error);
    if (!error.empty()) return refuse(error, 2);
    try {
        if (!first.empty()) engine->loadSceneNow(first);
    } catch (const std::exception& e) {
        return refuse(e.what(), 1);
    }
    return kReady;
}

}  // namespace app
