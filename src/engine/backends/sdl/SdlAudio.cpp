// Sound through SDL_mixer. Clips are files <soundsDir>/<clip>.ogg (or .wav), loaded when first
// played and kept. One-shots share a group of channels and overlap freely (the oldest gives way
// when all are busy). A looping Ogg clip (the music) is streamed: decoding a whole song before it
// starts would cost start-up time and megabytes of samples, so it is decoded as it plays, one at a
// time. Any other looping voice gets a reserved channel of its own. Muting a loop is just its
// volume, so it keeps its place in the music.
//
// SDL_mixer is loaded when the sound device is opened, not linked: with the codecs it brings
// (a synthesiser, tracker and MP3 decoders, GLib) it would add a fifth to the program's start-up.
// A window opens the sound device once its first frame is out; what the game asks for before that
// is played then.
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "../Backends.h"
#include "../LoadedLibrary.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

struct MixerLibrary {
    decltype(&Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&Mix_FreeMusic) FreeMusic = nullptr;
    decltype(&Mix_GroupAvailable) GroupAvailable = nullptr;
    decltype(&Mix_GroupChannels) GroupChannels = nullptr;
    decltype(&Mix_GroupOldest) GroupOldest = nullptr;
    decltype(&Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&Mix_HaltMusic) HaltMusic = nullptr;
    decltype(&Mix_Init) Init = nullptr;
    decltype(&Mix_LoadMUS) LoadMUS = nullptr;
    decltype(&Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&Mix_PlayMusic) PlayMusic = nullptr;
    decltype(&Mix_Playing) Playing = nullptr;
    decltype(&Mix_Quit) Quit = nullptr;
    decltype(&Mix_ReserveChannels) ReserveChannels = nullptr;
    decltype(&Mix_Volume) Volume = nullptr;
    decltype(&Mix_VolumeMusic) VolumeMusic = nullptr;
    std::string error;  // why it could not be loaded ("" when it was)

    static const MixerLibrary& get() {
        static const MixerLibrary library = load();
        return library;
    }

private:
    static MixerLibrary load() {
        MixerLibrary m;
        LoadedLibrary library({"libSDL2_mixer-2.0.so.0"}, "SDL_mixer");
        if (!library.opened()) {
            m.error = library.error();
            return m;
        }
        library.bind(m.AllocateChannels, "Mix_AllocateChannels");
        library.bind(m.CloseAudio, "Mix_CloseAudio");
        library.bind(m.FreeChunk, "Mix_FreeChunk");
        library.bind(m.FreeMusic, "Mix_FreeMusic");
        library.bind(m.GroupAvailable, "Mix_GroupAvailable");
        library.bind(m.GroupChannels, "Mix_GroupChannels");
        library.bind(m.GroupOldest, "Mix_GroupOldest");
        library.bind(m.HaltChannel, "Mix_HaltChannel");
        library.bind(m.HaltMusic, "Mix_HaltMusic");
        library.bind(m.Init, "Mix_Init");
        library.bind(m.LoadMUS, "Mix_LoadMUS");
        library.bind(m.LoadWAV, "Mix_LoadWAV");
        library.bind(m.OpenAudio, "Mix_OpenAudio");
        library.bind(m.PlayChannel, "Mix_PlayChannel");
        library.bind(m.PlayMusic, "Mix_PlayMusic");
        library.bind(m.Playing, "Mix_Playing");
        library.bind(m.Quit, "Mix_Quit");
        library.bind(m.ReserveChannels, "Mix_ReserveChannels");
        library.bind(m.Volume, "Mix_Volume");
        library.bind(m.VolumeMusic, "Mix_VolumeMusic");
        if (library.missing()) m.error = "the SDL_mixer found is too old (it lacks functions this game uses)";
        return m;
    }
};

const MixerLibrary& mix() { return MixerLibrary::get(); }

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
        mix().AllocateChannels(kLoopChannels + kShotChannels);
        mix().ReserveChannels(kLoopChannels);
        mix().GroupChannels(kLoopChannels, kLoopChannels + kShotChannels - 1, kShotGroup);
        for (int& v : channelVoice_) v = -1;
    }

    ~MixerAudio() override {
        mix().HaltMusic();
        mix().HaltChannel(-1);
        for (auto& [name, music] : music_)
            if (music) mix().FreeMusic(music);
        for (auto& [name, chunk] : chunks_)
            if (chunk) mix().FreeChunk(chunk);
        mix().CloseAudio();
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    void playOneShot(const std::string& clip, float volume) override {
        Mix_Chunk* chunk = load(clip);
        if (!chunk) return;
        int channel = mix().GroupAvailable(kShotGroup);
        if (channel < 0) {
            channel = mix().GroupOldest(kShotGroup);
            if (channel < 0) return;
            mix().HaltChannel(channel);
        }
        mix().Volume(channel, mixerVolume(volume));
        mix().PlayChannel(channel, chunk, 0);
    }

    int startLoop(const std::string& clip, float volume, bool loop) override {
        if (streams(clip)) return startStream(clip, volume, loop);
        Mix_Chunk* chunk = load(clip);
        if (!chunk) return -1;
        int channel = -1;
        for (int c = 0; c < kLoopChannels && channel < 0; ++c)
            if (!mix().Playing(c)) channel = c;
        if (channel < 0) {
            // Every loop channel is busy: the voice started longest ago makes room.
            channel = static_cast<int>(std::min_element(std::begin(channelVoice_), std::end(channelVoice_)) -
                                       std::begin(channelVoice_));
            mix().HaltChannel(channel);
        }
        if (channelVoice_[channel] >= 0) voices_.erase(channelVoice_[channel]);
        int voice = nextVoice_++;
        channelVoice_[channel] = voice;
        voices_[voice] = {channel, volume, false};
        mix().Volume(channel, mixerVolume(volume));
        if (mix().PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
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
        if (it->second.channel == kStreamChannel) mix().VolumeMusic(level);
        else mix().Volume(it->second.channel, level);
    }

    void stop(int voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        if (it->second.channel == kStreamChannel) {
            mix().HaltMusic();
            streamVoice_ = -1;
        } else {
            mix().HaltChannel(it->second.channel);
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
            Mix_Music* music = mix().LoadMUS(oggPath(clip).c_str());
            if (!music)
                logError("sound: clip \"" + clip + "\" cannot be loaded: " + oggPath(clip) + ": " + Mix_GetError() +
                         "; it is not played");
            it = music_.emplace(clip, music).first;  // a broken clip is tried once
        }
        if (!it->second) return -1;
        if (streamVoice_ >= 0) stop(streamVoice_);  // one stream at a time: the newer one plays
        mix().VolumeMusic(mixerVolume(volume));
        if (mix().PlayMusic(it->second, loop ? -1 : 1) != 0) {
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
            chunk = mix().LoadWAV(path.c_str());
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
    if (!mix().error.empty()) {
        logInfo("sound: " + mix().error + "; playing silently");
        return createSilentAudio();
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("sound: no sound device (") + SDL_GetError() + "); playing silently");
        return createSilentAudio();
    }
    if ((mix().Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0)
        logInfo(std::string("sound: no Ogg Vorbis decoder (") + Mix_GetError() + "); only .wav clips play");
    if (mix().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        logInfo(std::string("sound: cannot open the sound device (") + Mix_GetError() + "); playing silently");
        mix().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return createSilentAudio();
    }
    return std::make_unique<MixerAudio>(soundsDir);
}

}  // namespace engine::backends

namespace engine::backends::sdl {
namespace {

// Sound that starts later: until `open`, loops are remembered (with their mute) and one-shots kept
// to be played then; afterwards every call goes to the real device. Voices keep their numbers.
class LaterAudio final : public AudioDevice {
public:
    explicit LaterAudio(std::string soundsDir) : dir_(std::move(soundsDir)) {}

    void open() {
        if (real_) return;
        real_ = createAudio(dir_);
        for (auto& [voice, loop] : loops_) {
            loop.real = real_->startLoop(loop.clip, loop.volume, loop.loop);
            if (loop.muted && loop.real >= 0) real_->setMuted(loop.real, true);
        }
        for (const auto& [clip, volume] : shots_) real_->playOneShot(clip, volume);
        shots_.clear();
    }

    void playOneShot(const std::string& clip, float volume) override {
        if (real_) real_->playOneShot(clip, volume);
        else shots_.emplace_back(clip, volume);
    }

    int startLoop(const std::string& clip, float volume, bool loop) override {
        const int voice = nextVoice_++;
        loops_[voice] = {clip, volume, loop, false, real_ ? real_->startLoop(clip, volume, loop) : -1};
        if (real_ && loops_[voice].real < 0) {
            loops_.erase(voice);
            return -1;
        }
        return voice;
    }

    void setMuted(int voice, bool muted) override {
        auto it = loops_.find(voice);
        if (it == loops_.end()) return;
        it->second.muted = muted;
        if (real_ && it->second.real >= 0) real_->setMuted(it->second.real, muted);
    }

    void stop(int voice) override {
        auto it = loops_.find(voice);
        if (it == loops_.end()) return;
        if (real_ && it->second.real >= 0) real_->stop(it->second.real);
        loops_.erase(it);
    }

private:
    struct Loop {
        std::string clip;
        float volume;
        bool loop, muted;
        int real;  // the voice on the real device (-1: none)
    };
    std::string dir_;
    std::unique_ptr<AudioDevice> real_;
    std::map<int, Loop> loops_;
    std::vector<std::pair<std::string, float>> shots_;
    int nextVoice_ = 1;
};

}  // namespace
}  // namespace engine::backends::sdl

namespace engine::backends {

std::unique_ptr<AudioDevice> createLaterAudio(const std::string& soundsDir) {
    return std::make_unique<sdl::LaterAudio>(soundsDir);
}

void openLaterAudio(AudioDevice& audio) {
    if (auto* later = dynamic_cast<sdl::LaterAudio*>(&audio)) later->open();
}

}  // namespace engine::backends
