// Sound through the browser's Web Audio: every clip of the sounds folder is decoded as soon as the
// page's sound package has come (browser/audio.js), after the first frame; one-shots overlap
// freely, and each looping voice has a gain of its own, so muting it keeps its place in the music.
// Browsers start sound only once the player has touched, clicked or typed; a one-shot asked for
// before that (or before its clip is decoded) is skipped, and a loop starts as soon as it can.
#include <iostream>

#include "../Backends.h"
#include "Browser.h"

namespace engine::backends::web {
namespace {

class WebAudio : public AudioDevice {
public:
    void playOneShot(const std::string& clip, float volume) override { lodestar_audio_play(clip.c_str(), volume); }
    int startLoop(const std::string& clip, float volume, bool loop) override {
        int voice = lodestar_audio_loop(clip.c_str(), volume, loop ? 1 : 0);
        if (voice < 0) std::cerr << "[error] sound: clip \"" << clip << "\" has no file; it is not played\n";
        return voice;
    }
    void setMuted(int voice, bool muted) override { lodestar_audio_mute(voice, muted ? 1 : 0); }
    void stop(int voice) override { lodestar_audio_stop(voice); }
    void setSuspended(bool suspended) override { lodestar_audio_suspend(suspended ? 1 : 0); }
};

}  // namespace
}  // namespace engine::backends::web

namespace engine::backends {

std::unique_ptr<AudioDevice> createAudio(const std::string& soundsDir) {
    if (!lodestar_audio_start(soundsDir.c_str())) {
        std::cerr << "[info] sound: this browser has no Web Audio; playing silently\n";
        return createSilentAudio();
    }
    return std::make_unique<web::WebAudio>();
}

}  // namespace engine::backends
