#pragma once
#include <cstdint>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Engine.h"
#include "Recording.h"

namespace engine {

// Records a session as it runs (see Recording for the text): to a file for --record, and always
// into a bounded ring of recent frames that F9 saves. Only what steers the game is kept: the start
// (seed, options, the settings it reads), then per frame its frame time and the input the step
// sees. Every few frames a fingerprint of the game state goes along, so a replay can tell whether
// it is still in step.
class Recorder {
public:
    struct Start {
        std::string version;
        std::uint32_t seed = 0;
        int screenWidth = 480, screenHeight = 800;  // the output's size at the start
        std::vector<Recording::Option> options;
    };
    // Thirty minutes at 60 frames a second, about 1.7 MB.
    static constexpr std::size_t kRingFrames = 30 * 60 * 60;
    static constexpr std::uint64_t kCheckEvery = 30;

    explicit Recorder(Start start, std::size_t ringFrames = kRingFrames);
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    // Writes the whole session to `path` from here on, a frame at a time; false with `error` when
    // the file cannot be written.
    bool streamTo(const std::string& path, std::string& error);
    // Wraps the session's settings store: the first value read of each key is kept, which is all
    // a replay needs (what the game writes afterwards it writes again when replayed).
    std::unique_ptr<SettingsStore> watchSettings(std::unique_ptr<SettingsStore> inner);
    // Wraps the session's downloader: each answer goes into the recording with the frame the game
    // got it in, so a replay gets the same answers at the same frames without the network. A null
    // `inner` (no downloads here) fails every request, and those failures are recorded too.
    std::unique_ptr<Downloader> watchDownloads(std::unique_ptr<Downloader> inner);

    // Call just before stepping `frame` with frame time `dt` and the input the step will see.
    void beforeStep(std::uint64_t frame, float dt, const InputState& input);
    // Call just after the step.
    void afterStep(Engine& engine);
    // The session is over (the end line of the file).
    void finish(Engine& engine);

    // The ring as a recording: the whole session while it fits, else its last frames (marked cut).
    std::string ringText(Engine& engine) const;
    bool saveRing(Engine& engine, const std::string& path, std::string& error) const;
    std::size_t ringFrames() const { return ring_.size(); }
    std::uint64_t ringFirstFrame() const { return ringFirst_; }

    // The event lines that take the input from `before` (as the previous step left it) to `now`.
    static std::string eventLines(std::uint64_t frame, const InputState& before, const InputState& now);

private:
    class WatchedSettings;
    class WatchedDownloads;
    struct Frame {
        float dt;
        float x, y;
        std::uint8_t flags;  // pressed, released, held, back, focus lost
        std::uint8_t keys, buttons;  // pressed this frame (bits of Key and PadButton)
        int outputWidth, outputHeight;
    };
    static Frame pack(float dt, const InputState& input);
    static InputState unpack(const Frame& f);
    std::string headerText(std::uint64_t firstFrame) const;
    static std::string settingLine(const std::string& key, const nlohmann::json& value);
    void noteSetting(const std::string& key, const nlohmann::json& value);
    void noteFetched(std::uint64_t frame, const Downloader::Result& result);
    void write(const std::string& text);

    Start start_;
    std::size_t capacity_;
    std::vector<std::pair<std::string, nlohmann::json>> settings_;  // first reads, in order
    std::deque<Frame> ring_;
    std::deque<std::pair<std::uint64_t, std::uint64_t>> checks_;  // of the frames in the ring
    std::deque<std::pair<std::uint64_t, std::string>> fetched_;   // download lines of those frames
    std::uint64_t ringFirst_ = 1;
    Frame beforeRing_{};          // the frame just before the ring's first (its input is the start)
    Frame last_{};                // the latest frame recorded
    std::uint64_t lastFrame_ = 0;
    std::FILE* file_ = nullptr;
    std::string path_;
    bool finished_ = false;
};

}  // namespace engine
