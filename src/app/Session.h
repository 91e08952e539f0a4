#pragma once
// A run's set-up: the command line turned into an engine with its backends (a window or none,
// sound, settings, downloads), the replay or input script that will steer it, the recorder that
// keeps it, and its first scene loaded.
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "engine/Engine.h"
#include "engine/InputScript.h"
#include "engine/Recorder.h"
#include "engine/Recording.h"
#include "engine/backends/Backends.h"

namespace app {

// How the backends draw this engine's screen: a window's look, or an offscreen picture's at `density`.
engine::backends::RenderConfig renderConfig(engine::Engine& eng, float density);

class Session {
public:
    // What open() returns when the session is ready for its first frame.
    static constexpr int kReady = -1;
    // Sets the session up as `cl` asks. Returns kReady, or the exit status the run ends with: a
    // message has said why (a contact sheet ends the run here too).
    int open(const CommandLine& cl);

    game::LaunchOptions launch;
    std::optional<engine::Recording> replay;
    std::optional<engine::InputScript> script;
    std::unique_ptr<engine::Recorder> recorder;  // outlives the engine, whose settings report to it
    std::unique_ptr<engine::Engine> engine;
    engine::InputState windowInput;                    // what a replay's window reports: it steers nothing
    std::unique_ptr<engine::backends::Window> window;  // none headless
    std::string dataDir;                               // the settings store's folder, where F9 keeps recordings

private:
    int readReplay(const CommandLine& cl);
    int makeEngine(const CommandLine& cl);
    int readInputScript(const CommandLine& cl);
    int openWindow(const CommandLine& cl);
    int startRecorder(const CommandLine& cl);
    void connectServices(const CommandLine& cl);
    int loadFirstScene();
};

}  // namespace app
