#include "app/FrameLoop.h"

#include <iostream>

#include "app/Recordings.h"
#include "engine/Api.h"
#include "engine/StateDump.h"
#include "scenes/Launch.h"

namespace app {

namespace {

constexpr float kFixedStep = 1.0f / 60.0f;
constexpr std::uint64_t kDefaultHeadlessFrames = 600;

using engine::backends::monotonicSeconds;

// A window's real time, as its pacer sees it: the monotonic clock, sleeps, and the window's wait
// for events.
class WindowClock : public engine::PacingClock {
public:
    explicit WindowClock(engine::backends::Window& window) : window_(window) {}
    double now() override { return monotonicSeconds(); }
    void sleep(double seconds) override { engine::backends::sleepSeconds(seconds); }
    void waitForEvents(double seconds) override { window_.waitForEvents(seconds); }

private:
    engine::backends::Window& window_;
};

// What the window says for a second when F9 has kept the session; the log names the file.
constexpr const char* kRecordingSaved = engine::N_("Recording saved");

// F9: the recent session, kept in the data folder for a bug report. Returns what the window says.
std::string keepRecording(const engine::Recorder& recorder, engine::Engine& eng, const std::string& dataDir) {
    std::string error;
    std::string path = newRecordingPath(dataDir, error);
    if (path.empty() || !recorder.saveRing(eng, path, error)) {
        engine::Log::Error("could not keep the recording: " + error);
        return engine::tr("F9: could not keep the recording (see the log)");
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

// The game step's share of a frame's figures.
FrameStats::Frame stepFigures(const engine::Engine& eng) {
    FrameStats::Frame figures;
    figures.number = eng.frame();
    figures.parts[FrameStats::Update] = eng.stepTimes().update;
    figures.parts[FrameStats::Routines] = eng.stepTimes().routines;
    figures.parts[FrameStats::Animation] = eng.stepTimes().animation;
    figures.parts[FrameStats::Load] = eng.stepTimes().load;
    figures.objects = static_cast<std::uint32_t>(eng.activeObjectCount());
    return figures;
}

}  // namespace

FrameLoop::FrameLoop(const CommandLine& cl, Session& session, RunOutput& output)
    : cl_(cl), session_(session), eng_(*session.engine), output_(output), since_(monotonicSeconds()) {
    if (!session.window) return;
    clock_ = std::make_unique<WindowClock>(*session.window);
    pacer_.emplace(*clock_, session.window->refreshRate(), session.window->vsync());
}

bool FrameLoop::run() {
    const std::uint64_t frames =
        cl_.frames ? *cl_.frames : (cl_.headless && !session_.replay ? kDefaultHeadlessFrames : 0);
    output_.startCounting();
    try {
        while (!eng_.quitRequested() && (frames == 0 || eng_.frame() < frames)) {
            const std::uint64_t next = eng_.frame() + 1;
            output_.frameStarts(next);
            if (session_.replay && next > session_.replay->lastFrame()) break;
            const std::optional<float> dt = readInput(next);
            if (!dt) break;  // the window was closed
            step(next, *dt);
            FrameStats::Frame figures = stepFigures(eng_);
            if (!output_.dumpFrame(eng_)) return false;
            if (cl_.untilEnd && game::playEnded()) break;
            if (session_.window) show(figures, *dt);
            output_.add(figures, eng_.sceneName(), showFigures_);
        }
    } catch (const std::exception& e) {
        std::cerr << "lodestar: " << e.what() << "\n";
        return false;  // a recording has no end line then: its replay stops where this run stopped
    }
    return true;
}

// The frame's input and frame time: the window's (with the program's own keys), then a replay's
// or an input script's. Nothing when the window was closed.
std::optional<float> FrameLoop::readInput(std::uint64_t next) {
    Session& s = session_;
    float dt = kFixedStep;
    if (s.window) {
        if (!s.window->poll(s.replay ? s.windowInput : eng_.input)) return std::nullopt;
        if (s.window->functionKey(3)) showFigures_ = !showFigures_;
        dt = pacer_->frameTime();
        if (s.recorder && s.window->functionKey(9)) {
            notice_ = keepRecording(*s.recorder, eng_, s.dataDir);
            if (notice_ == kRecordingSaved) eng_.showNotice(engine::tr(kRecordingSaved), 1);  // over the scene, for a second
            else noticeUntil_ = pacer_->frameStart() + 4;                 // what went wrong, in the corner, to be read
        }
    }
    auto cells = [](int bx, int by) { return game::boardCellToScreen(bx, by); };
    if (s.replay) {
        dt = s.replay->frameTime(next, dt);
        s.replay->apply(next, eng_.input, cells);
    }
    if (s.script) {
        if (!s.window) dt = s.script->frameTime(next, dt);
        s.script->apply(next, eng_.input, cells);
    }
    return dt;
}

void FrameLoop::step(std::uint64_t next, float dt) {
    engine::Recorder* recorder = session_.recorder.get();
    if (recorder) recorder->beforeStep(next, dt, eng_.input);
    eng_.step(dt);
    if (recorder) recorder->afterStep(eng_);
    checkReplay();
}

// A recording holds the game state's fingerprint every so often: the first that differs is said,
// and the replay goes on.
void FrameLoop::checkReplay() {
    const auto check = session_.replay ? session_.replay->check(eng_.frame()) : std::nullopt;
    if (!check || replayDiffersAt_) return;
    ++replayChecks_;
    if (*check == engine::stateHash(eng_)) return;
    replayDiffersAt_ = eng_.frame();
    std::cerr << "lodestar: " << cl_.replay << ": the game left the recording by frame " << eng_.frame()
              << " (its state differs from the recorded one); replaying on\n";
}

void FrameLoop::show(FrameStats::Frame& figures, float dt) {
    engine::backends::Window& window = *session_.window;
    const double drawStart = monotonicSeconds();
    engine::DrawList list = eng_.buildDrawList();
    addCorner(list.caption, drawStart);
    window.renderer().present(list);
    const double now = monotonicSeconds();
    figures.presented = window.presented();
    figures.parts[FrameStats::Present] = window.presentSeconds();
    figures.parts[FrameStats::Draw] = now - drawStart - window.presentSeconds();
    output_.windowFrame(window, now);
    if (figures.presented && !soundOpened_) {
        soundOpened_ = true;
        engine::backends::openLaterAudio(eng_.audio());  // the first picture does not wait for the sound device
    }
    if (++framesSince_, now - since_ >= 0.5) {
        framesPerSecond_ = framesSince_ / (now - since_);
        framesSince_ = 0;
        since_ = now;
    }
    const engine::InputState& in = eng_.input;
    pacer_->rest({.presented = figures.presented,
                  .input = in.pressed || in.released || in.back || in.held,
                  .recorded = session_.replay ? std::optional<double>(dt) : std::nullopt});
}

// The live figures (F3) and why F9 could not keep the recording, in the window's corner.
void FrameLoop::addCorner(std::string& caption, double now) {
    const engine::backends::Window& window = *session_.window;
    if (showFigures_) caption = output_.stats().live(framesPerSecond_, window.textureBytes(), window.drawingName());
    if (now < noticeUntil_) caption = notice_ + (caption.empty() ? "" : "\n") + caption;
}

void FrameLoop::finish() {
    if (session_.recorder) session_.recorder->finish(eng_);
    if (session_.replay && !replayDiffersAt_)
        std::cerr << "lodestar: " << cl_.replay << ": replayed " << eng_.frame() << " frames"
                  << (replayChecks_ ? ", in step with the recording at all " + std::to_string(replayChecks_) + " checks"
                                    : "")
                  << "\n";
}

int FrameLoop::exitStatus() const { return replayDiffersAt_ && eng_.exitCode() == 0 ? 4 : eng_.exitCode(); }

}  // namespace app
