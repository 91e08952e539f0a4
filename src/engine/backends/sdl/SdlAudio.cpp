// Sound through SDL_mixer. Clips are files <soundsDir>/<clip>.ogg (or .wav), loaded when first
// played and kept. One-shots share a group of channels and overlap freely (the oldest gives way
// when all are busy). A looping Ogg clip (the music) is streamed: decoding a whole song before it
// starts would cost start-up time and megabytes of samples, so it is decoded as it plays, one at a
// time. Any other looping voice gets a reserved channel of its own. Muting a loop is just its
// volume, so it keeps its place in the music.
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <unordered_map>

#include "../Backends.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

constexpr int kLoopChannels = 4;   // channels 0..3, never picked for one-shots
constexpr int kShotChannels = 16;
constexpr int kShotGroup = 1;

int mixerVolume(float volume) {
    if (!(volume > 0)) return 0;
    return static_cast<int>(std::lround(std::min(volume, 1.0f) * MIX_MAX_VOLUME));
}

class MixerAudio : public AudioDevice {
public:
    explicit MixerAudio(std::string soundsDir) : dir_(std::move(soundsDir)) {
        Mix_AllocateChannels(kLoopChannels + kShotChannels);
        Mix_ReserveChannels(kLoopChannels);
        Mix_GroupChannels(kLoopChannels, kLoopChannels + kShotChannels - 1, kShotGroup);
        for (int& v : channelVoice_) v = -1;
    }

    ~MixerAudio() override {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        for (auto& [name, music] : music_)
            if (music) Mix_FreeMusic(music);
        for (auto& [name, chunk] : chunks_)
            if (chunk) Mix_FreeChunk(chunk);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playOneShot(const std::string& clip, float volume) override {
        Mix_Chunk* chunk = load(clip);
        if (!chunk) return;
        int channel = Mix_GroupAvailable(kShotGroup);
        if (channel < 0) {
            channel = Mix_GroupOldest(kShotGroup);
            if (channel < 0) return;
            Mix_HaltChannel(channel);
        }
        Mix_Volume(channel, mixerVolume(volume));
        Mix_PlayChannel(channel, chunk, 0);
    }

    int startLoop(const std::string& clip, float volume, bool loop) override {
        if (streams(clip)) return startStream(clip, volume, loop);
        Mix_Chunk* chunk = load(clip);
        if (!chunk) return -1;
        int channel = -1;
        for (int c = 0; c < kLoopChannels && channel < 0; ++c)
            if (!Mix_Playing(c)) channel = c;
        if (channel < 0) {
            // Every loop channel is busy: the voice started longest ago makes room.
            channel = static_cast<int>(std::min_element(std::begin(channelVoice_), std::end(channelVoice_)) -
                                       std::begin(channelVoice_));
            Mix_HaltChannel(channel);
        }
        if (channelVoice_[channel] >= 0) voices_.erase(channelVoice_[channel]);
        int voice = nextVoice_++;
        channelVoice_[channel] = voice;
        voices_[voice] = {channel, volume, false};
        Mix_Volume(channel, mixerVolume(volume));
        if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
            logError("sound: cannot play \"" + clip + "\": " + Mix_GetError());
            voices_.erase(voice);
            channelVoice_[channel] = -1;
            return -1;
        }
        return voice;
    }

    void setMuted(int voice, bool muted) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        it->second.muted = muted;
        int level = muted ? 0 : mixerVolume(it->second.volume);
        if (it->second.channel == kStreamChannel) Mix_VolumeMusic(level);
        else Mix_Volume(it->second.channel, level);
    }

    void stop(int voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        if (it->second.channel == kStreamChannel) {
            Mix_HaltMusic();
            streamVoice_ = -1;
        } else {
            Mix_HaltChannel(it->second.channel);
            channelVoice_[it->second.channel] = -1;
        }
        voices_.erase(it);
    }

private:
    static constexpr int kStreamChannel = -1;  // the voice is SDL_mixer's one music stream
    struct Voice {
        int channel;
        float volume;
        bool muted;
    };

    std::string oggPath(const std::string& clip) const { return dir_ + "/" + clip + ".ogg"; }

    bool streams(const std::string& clip) const {
        std::error_code ec;
        return std::filesystem::exists(oggPath(clip), ec);
    }

    int startStream(const std::string& clip, float volume, bool loop) {
        auto it = music_.find(clip);
        if (it == music_.end()) {
            Mix_Music* music = Mix_LoadMUS(oggPath(clip).c_str());
            if (!music)
                logError("sound: clip \"" + clip + "\" cannot be loaded: " + oggPath(clip) + ": " + Mix_GetError() +
                         "; it is not played");
            it = music_.emplace(clip, music).first;  // a broken clip is tried once
        }
        if (!it->second) return -1;
        if (streamVoice_ >= 0) stop(streamVoice_);  // one stream at a time: the newer one plays
        Mix_VolumeMusic(mixerVolume(volume));
        if (Mix_PlayMusic(it->second, loop ? -1 : 1) != 0) {
            logError("sound: cannot play \"" + clip + "\": " + Mix_GetError());
            return -1;
        }
        int voice = nextVoice_++;
        streamVoice_ = voice;
        voices_[voice] = {kStreamChannel, volume, false};
        return voice;
    }

    Mix_Chunk* load(const std::string& clip) {
        auto it = chunks_.find(clip);
        if (it != chunks_.end()) return it->second;
        Mix_Chunk* chunk = nullptr;
        std::string tried;
        for (const char* ext : {".ogg", ".wav"}) {
            std::string path = dir_ + "/" + clip + ext;
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) continue;
            chunk = Mix_LoadWAV(path.c_str());
            if (chunk) break;
            tried += " " + path + ": " + Mix_GetError() + ";";
        }
        if (!chunk)
            logError("sound: clip \"" + clip + "\" " +
                     (tried.empty() ? "has no file " + dir_ + "/" + clip + ".ogg or .wav" : "cannot be loaded:" + tried) +
                     "; it is not played");
        chunks_[clip] = chunk;  // a missing clip is looked for once
        return chunk;
    }

    std::string dir_;
    std::unordered_map<std::string, Mix_Chunk*> chunks_;
    std::unordered_map<std::string, Mix_Music*> music_;
    int streamVoice_ = -1;
    std::map<int, Voice> voices_;
    int channelVoice_[kLoopChannels];
    int nextVoice_ = 1;
};

}  // namespace
}  // namespace engine::backends::sdl

namespace engine::backends {

std::unique_ptr<AudioDevice> createAudio(const std::string& soundsDir) {
    using namespace sdl;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("sound: no sound device (") + SDL_GetError() + "); playing silently");
        return createSilentAudio();
    }
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        logInfo(std::string("sound: no Ogg Vorbis decoder (") + Mix_GetError() + "); only .wav clips play");
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logInfo(std::string("sound: cannot open the sound device (") + Mix_GetError() + "); playing silently");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return createSilentAudio();
    }
    return std::make_unique<MixerAudio>(soundsDir);
}

}  // namespace engine::backends
