#include "app/Application.h"

#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/ContactSheet.h"
#include "app/DataLocation.h"
#include "app/FrameStats.h"
#include "app/Recordings.h"
#include "engine/AnimationLibrary.h"
#include "engine/Api.h"
#include "engine/DataFile.h"
#include "engine/InputScript.h"
#include "engine/Recorder.h"
#include "engine/ScreenSize.h"
#include "engine/SpriteLibrary.h"
#include "engine/StateDump.h"
#include "engine/WebRequest.h"
#include "engine/backends/Backends.h"

#ifndef LODESTAR_VERSION
#define LODESTAR_VERSION "dev"
#endif

namespace app {

namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr std::uint64_t kDefaultHeadlessFrames = 600;
// A window whose picture has not changed for this many frames slows to one frame per kStillWait
// (sooner when the player does something); such a frame may then be that long in game time.
constexpr int kStillFrames = 30;
constexpr double kStillWait = 0.5;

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

// CPU seconds of the whole process so far, every thread.
double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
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

// What the window says for a second when F9 has kept the session; the log names the file.
constexpr const char* kRecordingSaved = "Recording saved";

// F9: the recent session, kept in the data folder for a bug report. Returns what the window says.
std::string keepRecording(const engine::Recorder& recorder, engine::Engine& eng, const std::string& dataDir) {
    std::string error;
    std::string path = newRecordingPath(dataDir, error);
    if (path.empty() || !recorder.saveRing(eng, path, error)) {
        engine::Log::Error("could not keep the recording: " + error);
        return "F9: could not keep the recording (see the log)";
    }
    const std::string frames = std::to_string(recorder.ringFrames()) + " frames";
    if (recorder.ringFirstFrame() == 1) {
        engine::Log::Info("recording saved: the session so far (" + frames + ") in " + path);
    } else {
        engine::Log::Info("recording saved: the last " + frames + " of the session in " + path +
                          "; the session is longer than that, so the file shows what happened but cannot be replayed");
    }
    return kRecordingSaved;
}

// A window session ends the moment it is over. What it keeps is written by now (the settings
// store commits every write as it is made, the recording has its end line, dumps and screenshots
// are out), while an orderly teardown (joining the art, drawing and sound threads, closing the
// display) waits on every one of those threads: on a loaded machine, seconds after the window
// should have gone. Sanitizer builds take the orderly way, so that what leaks is still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

void leaveAtOnce(int code) {
    if (kSanitized) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

int run(const CommandLine& cl) {
    const double startedAt = engine::backends::monotonicSeconds();
    if (cl.help) {
        std::cout << usageText();
        return 0;
    }
    if (cl.version) {
        std::cout << "lodestar " << LODESTAR_VERSION << "\n";
        return 0;
    }

    // A replay starts the way its recording's session did; a window session is always recorded
    // into the ring that F9 keeps.
    game::LaunchOptions launch = cl.launch;
    std::optional<engine::Recording> replay;
    if (!cl.replay.empty()) {
        std::string error;
        replay = engine::Recording::load(cl.replay, LODESTAR_VERSION, error);
        if (!replay || !launchOptionsOf(*replay, LODESTAR_VERSION, launch, error)) {
            std::cerr << "lodestar: " << error << "\n";
            return 2;
        }
        if (replay->firstFrame() > 1) {
            std::cerr << "lodestar: " << cl.replay << ": it starts at frame " << replay->firstFrame()
                      << " of its session (the earlier frames were not kept), so the game state it starts from is "
                         "unknown and it cannot be replayed\n";
            return 2;
        }
        for (auto& note : replay->notes()) std::cerr << "lodestar: " << note << "\n";
    } else if (!launch.boardFile.empty()) {
        // What a recording of this run carries; when it cannot be read, the play set-up says why.
        std::string ignored;
        launch.boardText = engine::readDataFile(launch.boardFile, game::kMaxBoardFileBytes, ignored).value_or("");
    }

    engine::EngineConfig config;
    config.resourcesDir = findResources(cl.resourcesDir, currentProgramPath());
    if (std::string why = checkResources(config.resourcesDir); !why.empty()) {
        std::cerr << "lodestar: " << (cl.resourcesDir.empty() ? "the game data " : "--resources ") << why << "\n";
        return 2;
    }
    const auto clock = static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    config.seed = replay ? replay->seed() : cl.seedGiven ? cl.seed : clock;
    // The screen: a replay's recorded one, the size asked for, else the layout's own 480 x 800 (a
    // window reports its real size once it is open).
    if (replay) {
        config.screenWidth = replay->screenWidth() > 0 ? replay->screenWidth() : config.screenWidth;
        config.screenHeight = replay->screenHeight() > 0 ? replay->screenHeight() : config.screenHeight;
    } else if (cl.windowWidth > 0) {
        config.screenWidth = cl.windowWidth;
        config.screenHeight = cl.windowHeight;
    }
    std::unique_ptr<engine::Recorder> recorder;  // outlives the engine, whose settings report to it
    engine::Engine eng(config);

    for (auto& e : eng.sprites().load(config.resourcesDir)) engine::Log::Error(e);
    for (auto& e : eng.animations().load(config.resourcesDir)) engine::Log::Error(e);

    if (!cl.contactSheet.empty()) return writeContactSheet(eng, cl.contactSheet, cl.density) ? 0 : 1;

    std::optional<engine::InputScript> script;
    if (!cl.inputScript.empty()) {
        std::string error;
        script = engine::InputScript::load(cl.inputScript, error);
        if (!script) {
            std::cerr << "lodestar: " << error << "\n";
            return 2;
        }
    }

    engine::InputState windowInput;  // a replay's window steers nothing
    std::unique_ptr<engine::backends::Window> window;
    if (cl.headless) {
        eng.setAudio(engine::backends::createSilentAudio());
    } else {
        auto look = renderConfig(eng, 1.0f);
        look.outputWidth = cl.windowWidth;
        look.outputHeight = cl.windowHeight;
        using engine::backends::Drawing;
        look.drawing = cl.renderer == "software" ? Drawing::Software
                       : cl.renderer == "gpu"    ? Drawing::Gpu
                                                 : Drawing::Automatic;
        window = engine::backends::createWindow("Lodestar", look);
        if (!window) {
            std::cerr << "lodestar: cannot open a window (try --headless)\n";
            return 1;
        }
        eng.setAudio(engine::backends::createLaterAudio(config.resourcesDir + "/Sounds"));  // opened after the first frame
        // The first scene is laid out for the window as it opened.
        engine::InputState& first = replay ? windowInput : eng.input;
        window->poll(first);
        if (!replay) eng.setOutputSize(first.outputWidth, first.outputHeight);
    }

    if (!replay && (!cl.headless || !cl.record.empty())) {
        const engine::Engine::Size output = eng.outputSize();
        recorder = std::make_unique<engine::Recorder>(engine::Recorder::Start{
            LODESTAR_VERSION, config.seed, output.width, output.height, recordedOptions(launch)});
        std::string error;
        if (!cl.record.empty() && !recorder->streamTo(cl.record, error)) {
            std::cerr << "lodestar: " << error << "\n";
            return 2;
        }
    }

    std::string dataNote;
    const std::string dataDir = cl.dataDir.empty() ? engine::backends::defaultDataDirectory(&dataNote) : cl.dataDir;
    if (!dataNote.empty()) engine::Log::Info(dataNote);
    if (replay) {
        eng.setSettings(replay->settingsStore());  // the player's own store is never touched
    } else {
        std::unique_ptr<engine::SettingsStore> store;
        try {
            store = engine::backends::openSettings(dataDir);
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("settings store unavailable, nothing will be saved: ") + e.what());
        }
        if (recorder) store = recorder->watchSettings(std::move(store));
        if (store) eng.setSettings(std::move(store));
    }
    if (!replay) eng.setPlatform(engine::backends::createPlatform());  // a replay opens no browser pages
    // A replay downloads nothing: its downloads come back from the recording, in the same frames.
    if (replay) eng.downloads().setDownloader(replay->downloader());
    else if (recorder) eng.downloads().setDownloader(recorder->watchDownloads(engine::backends::createDownloader()));
    else eng.downloads().setDownloader(engine::backends::createDownloader());

    std::string error;
    std::string first = game::configure(eng, launch, error);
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

    const std::uint64_t frames = cl.frames ? *cl.frames : (cl.headless && !replay ? kDefaultHeadlessFrames : 0);
    auto cells = [](int bx, int by) { return game::boardCellToScreen(bx, by); };
    std::optional<std::uint64_t> replayDiffersAt;  // the first frame whose state check failed
    std::size_t replayChecks = 0;
    std::string notice;  // what F9 did, shown for a few seconds
    double noticeUntil = 0;
    using engine::backends::monotonicSeconds;
    FrameStats stats(cl.stats);
    bool showFigures = false;
    // The frame rate follows the display: vsync waits for it, and where a frame shows nothing new
    // or vsync is missing the loop sleeps until the display's next frame is due.
    const double period = window ? 1.0 / window->refreshRate() : 0;
    double last = monotonicSeconds(), due = last;
    double firstShown = 0, loopStart = last, fpsCount = 0, fpsSince = last, fps = 0;
    std::size_t mostTextureBytes = 0;
    int stillFrames = 0;
    double cpuStart = processCpuSeconds();
    try {
        while (!eng.quitRequested() && (frames == 0 || eng.frame() < frames)) {
            const std::uint64_t next = eng.frame() + 1;
            if (next == cl.statsFrom) loopStart = monotonicSeconds(), cpuStart = processCpuSeconds();
            if (replay && next > replay->lastFrame()) break;
            float dt = kFixedStep;
            if (window) {
                if (!window->poll(replay ? windowInput : eng.input)) break;
                if (window->functionKey(3)) showFigures = !showFigures;
                double now = monotonicSeconds();
                dt = static_cast<float>(now - last);
                last = now;
                // A stall (window dragged, debugger) is not a leap in game time.
                const float longest = stillFrames >= kStillFrames ? static_cast<float>(kStillWait) : 0.1f;
                if (dt > longest) dt = longest;
                if (recorder && window->functionKey(9)) {
                    notice = keepRecording(*recorder, eng, dataDir);
                    if (notice == kRecordingSaved) eng.showNotice(notice, 1);  // over the scene, for a second
                    else noticeUntil = now + 4;  // what went wrong, in the corner, to be read
                }
            }
            if (replay) {
                dt = replay->frameTime(next, dt);
                replay->apply(next, eng.input, cells);
            }
            if (script) {
                if (!window) dt = script->frameTime(next, dt);
                script->apply(next, eng.input, cells);
            }
            if (recorder) recorder->beforeStep(next, dt, eng.input);
            eng.step(dt);
            if (recorder) recorder->afterStep(eng);
            if (auto check = replay ? replay->check(eng.frame()) : std::nullopt; check && !replayDiffersAt) {
                ++replayChecks;
                if (*check != engine::stateHash(eng)) {
                    replayDiffersAt = eng.frame();
                    std::cerr << "lodestar: " << cl.replay << ": the game left the recording by frame " << eng.frame()
                              << " (its state differs from the recorded one); replaying on\n";
                }
            }
            FrameStats::Frame figures;
            figures.number = eng.frame();
            figures.parts[FrameStats::Update] = eng.stepTimes().update;
            figures.parts[FrameStats::Routines] = eng.stepTimes().routines;
            figures.parts[FrameStats::Animation] = eng.stepTimes().animation;
            figures.parts[FrameStats::Load] = eng.stepTimes().load;
            figures.objects = static_cast<std::uint32_t>(eng.activeObjectCount());
            if (dumpStream.is_open() && eng.frame() % cl.dumpEvery == 0) {
                errno = 0;
                if (!(dumpStream << engine::dumpState(eng).dump() << "\n" << std::flush)) {
                    std::cerr << "lodestar: " << writeFailure("the state dump", cl.dumpState) << "\n";
                    return 1;
                }
            }
            if (cl.untilEnd && game::playEnded()) break;
            if (window) {
                double drawStart = monotonicSeconds();
                engine::DrawList list = eng.buildDrawList();
                if (showFigures) list.caption = stats.live(fps, window->textureBytes(), window->drawingName());
                if (drawStart < noticeUntil) list.caption = notice + (list.caption.empty() ? "" : "\n") + list.caption;
                window->renderer().present(list);
                double now = monotonicSeconds();
                figures.presented = window->presented();
                mostTextureBytes = std::max(mostTextureBytes, window->textureBytes());
                figures.parts[FrameStats::Present] = window->presentSeconds();
                figures.parts[FrameStats::Draw] = now - drawStart - window->presentSeconds();
                if (figures.presented && firstShown == 0) {
                    firstShown = now;
                    engine::backends::openLaterAudio(eng.audio());
                }
                if (++fpsCount, now - fpsSince >= 0.5) {
                    fps = fpsCount / (now - fpsSince);
                    fpsCount = 0;
                    fpsSince = now;
                }
                // Never spin. A replay in a window keeps the recorded pace. A screen that has stood
                // still for a while (a pause, an end screen) is looked at again twice a second (each
                // look is a step and a draw list), or as soon as the player does something.
                const bool input = eng.input.pressed || eng.input.released || eng.input.back || eng.input.held;
                stillFrames = figures.presented || input || replay ? 0 : stillFrames + 1;
                if (stillFrames >= kStillFrames) {
                    window->waitForEvents(kStillWait - (monotonicSeconds() - last));
                    due = monotonicSeconds();
                } else if (window->vsync() && figures.presented && !replay) {
                    due = now;
                } else {
                    due = std::max(due + (replay ? dt : period), now - period);
                    engine::backends::sleepSeconds(due - now);
                }
            }
            if ((cl.stats && eng.frame() >= cl.statsFrom) || showFigures) stats.add(figures, eng.sceneName());
        }
    } catch (const std::exception& e) {
        std::cerr << "lodestar: " << e.what() << "\n";
        return 1;  // a recording has no end line then: its replay stops where this run stopped
    }
    if (recorder) recorder->finish(eng);
    if (replay && !replayDiffersAt)
        std::cerr << "lodestar: " << cl.replay << ": replayed " << eng.frame() << " frames"
                  << (replayChecks ? ", in step with the recording at all " + std::to_string(replayChecks) + " checks"
                                   : "")
                  << "\n";
    if (cl.stats) {
        std::cout << stats.summary();
        const double loopSeconds = monotonicSeconds() - loopStart;
        char line[200];
        std::snprintf(line, sizeof line, "frames counted: %.3f s, %.3f CPU s (%.3f CPU s per 10 s)\n", loopSeconds,
                      processCpuSeconds() - cpuStart,
                      loopSeconds > 0 ? (processCpuSeconds() - cpuStart) * 10.0 / loopSeconds : 0.0);
        std::cout << line;
        if (window) {
            std::snprintf(line, sizeof line, "sprite rasters: %.1f MB at most, %.1f MB at the end\n",
                          static_cast<double>(mostTextureBytes) / (1 << 20),
                          static_cast<double>(window->textureBytes()) / (1 << 20));
            std::cout << line;
        }
        if (firstShown > 0) {
            std::snprintf(line, sizeof line, "first frame shown: %.1f ms after start (monotonic clock %.6f s)\n",
                          (firstShown - startedAt) * 1000.0, firstShown);
            std::cout << line;
        }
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
        // The picture as the output shows it: the screen, and bars where their shapes differ.
        auto look = renderConfig(eng, cl.density);
        look.outputWidth = eng.outputSize().width;
        look.outputHeight = eng.outputSize().height;
        if (std::string why = engine::pictureProblem(look.outputWidth, look.outputHeight, cl.density); !why.empty()) {
            std::cerr << "lodestar: cannot write the screenshot " << cl.screenshot << ": " << why << "\n";
            return 1;
        }
        auto offscreen = engine::backends::createOffscreenRenderer(look);
        if (!offscreen || !offscreen->screenshot(eng.buildDrawList(), cl.screenshot)) {
            std::cerr << "lodestar: cannot write the screenshot " << cl.screenshot << "\n";
            return 1;
        }
    }
    const int code = replayDiffersAt && eng.exitCode() == 0 ? 4 : eng.exitCode();
    if (window) {
        // The engine is not torn down, so the settings store's last try at what it could not save
        // yet (a locked or read-only store) is made here.
        eng.settings().atomically([] {});
        leaveAtOnce(code);
    }
    return code;
}

}  // namespace app
