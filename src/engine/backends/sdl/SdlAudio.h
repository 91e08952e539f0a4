#pragma once
// The mixer behind createAudio, open for its tests: what it is playing, and a way to mix by hand.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Services.h"

namespace engine::backends::sdl {

// Every clip is mixed at this rate, 16-bit stereo, which is the rate the sound files are made at:
// the music streams straight from its decoder into the mix and nothing is resampled as it plays.
constexpr int kMixRate = 22050;
// Frames per device buffer: 46 ms, short enough that a sound still lands with the tap that makes it,
// long enough that the sound thread wakes only 22 times a second.
constexpr int kMixFrames = 1024;

struct MixerState {
    bool open = false;             // a sound device is open
    bool playing = false;          // and running (not paused: held, or the player away)
    int shots = 0;                 // one-shots sounding
    std::vector<float> loopGains;  // per loop slot: the gain of the voice on it, or -1 when it is free
    bool streaming = false;        // a stream (the music) is playing
    float streamGain = 0;          // and its gain (0 when muted)
};

// Opens the mixer on SDL's current audio driver. A held device never mixes by itself: it mixes only
// through mixFrames, so that a test knows exactly what was played. nullptr when there is no device.
std::unique_ptr<AudioDevice> openMixer(const std::string& soundsDir, bool held);
// The next `frames` stereo frames of a held mixer.
void mixFrames(AudioDevice& mixer, std::int16_t* out, int frames);
// What a mixer (or a later-opened one) plays now.
MixerState mixerState(AudioDevice& audio);

}  // namespace engine::backends::sdl
