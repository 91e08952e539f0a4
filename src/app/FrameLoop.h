#pragma once
// The frame loop of a run: each frame's input (the window with the program's own keys, an input
// script, a replay), the game's step with its recording and the replay's checks, and in a window
// the picture drawn and the pacer's rest.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "app/CommandLine.h"
#include "app/FrameStats.h"
#include "app/RunOutput.h"
#include "app/Session.h"
#include "engine/FramePacer.h"

namespace app {

class FrameLoop {
public:
    FrameLoop(const CommandLine& cl, Session& session, RunOutput& output);

    // Runs frames until the game quits, the window is closed, the replay or the run's frames are
    // done, or (--until-end) the play is over. False (with a message) when a frame failed.
    bool run();
    // After the frames: the recording closed, and a replay's verdict said.
    void finish();
    // The run's exit status: the game's, or 4 when a replay left its recording.
    int exitStatus() const;

private:
    std::optional<float> readInput(std::uint64_t next);
    void step(std::uint64_t next, float dt);
    void checkReplay();
    void show(FrameStats::Frame& figures, float dt);
    void addCorner(std::string& caption, double now);

    const CommandLine& cl_;
    Session& session_;
    engine::Engine& eng_;
    RunOutput& output_;
    std::unique_ptr<engine::PacingClock> clock_;  // in a window, with the pacer
    std::optional<engine::FramePacer> pacer_;
    bool soundOpened_ = false;
    // The window's corner: the live figures while F3 has them on, and for a few seconds why F9
    // could not keep the recording.
    bool showFigures_ = false;
    double framesSince_ = 0, since_ = 0, framesPerSecond_ = 0;
    std::string notice_;
    double noticeUntil_ = 0;
    // A replay's checks of the game state: how many passed, and the first frame that differed.
    std::size_t replayChecks_ = 0;
    std::optional<std::uint64_t> replayDiffersAt_;
};

}  // namespace app
