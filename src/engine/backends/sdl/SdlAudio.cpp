// Sound mixed here and played through SDL's audio device. Clips are files <soundsDir>/<clip>.ogg (or
// .wav), decoded whole and kept, converted once to the mixing rate: short ones beside the game as
// soon as sound starts, any other when first played. One-shots share sixteen slots and overlap
// freely (the oldest gives way when all are busy). A looping Ogg clip (the music) is streamed:
// decoding a whole song before it starts would cost start-up time and megabytes of samples, so it is
// decoded as it plays, one at a time. Where a WAV file of the clip lies beside the Ogg, the stream
// reads that instead: as ADPCM it costs a fraction of what the Ogg decoder does (the Ogg is for the
// browser build). Any other looping voice gets one of four loop slots. Muting a loop keeps its place
// in the music; a muted stream is not decoded at all, only counted, and picks up where it would be
// when it is heard again.
//
// Ogg Vorbis is decoded by libvorbisfile, loaded when the sound device is opened rather than linked,
// so that the first frame does not wait for it. A window opens the sound device once its first
// frame is out; what the game asks for before that is played then.
#include "SdlAudio.h"

#include <SDL.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <future>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "../Backends.h"
#include "../LoadedLibrary.h"
#include "../WaveStream.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

struct VorbisLibrary {
    decltype(&ov_fopen) fopen = nullptr;
    decltype(&ov_clear) clear = nullptr;
    decltype(&ov_info) info = nullptr;
    decltype(&ov_read) read = nullptr;
    decltype(&ov_raw_seek) rawSeek = nullptr;
    decltype(&ov_pcm_seek) pcmSeek = nullptr;
    decltype(&ov_pcm_tell) pcmTell = nullptr;
    decltype(&ov_pcm_total) pcmTotal = nullptr;
    std::string error;  // why it could not be loaded ("" when it was)

    static const VorbisLibrary& get() {
        static const VorbisLibrary library = load();
        return library;
    }

private:
    static VorbisLibrary load() {
        VorbisLibrary v;
        LoadedLibrary library({"libvorbisfile.so.3"}, "libvorbisfile");
        library.bind(v.fopen, "ov_fopen");
        library.bind(v.clear, "ov_clear");
        library.bind(v.info, "ov_info");
        library.bind(v.read, "ov_read");
        library.bind(v.rawSeek, "ov_raw_seek");
        library.bind(v.pcmSeek, "ov_pcm_seek");
        library.bind(v.pcmTell, "ov_pcm_tell");
        library.bind(v.pcmTotal, "ov_pcm_total");
        v.error = library.error();
        return v;
    }
};

const VorbisLibrary& vorbis() { return VorbisLibrary::get(); }

constexpr int kBigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
constexpr int kLoopSlots = 4;
constexpr int kShotSlots = 16;

// A clip decoded whole: 16-bit samples at the mixing rate, one or two channels.
struct Clip {
    std::vector<std::int16_t> samples;
    int channels = 1;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

// Converts interleaved 16-bit samples to the mixing rate (and to stereo when there are more than two
// channels). Returns false with `why` set when SDL cannot.
bool toMixRate(std::vector<std::uint8_t>& bytes, SDL_AudioFormat format, int channels, int rate, Clip& clip,
               std::string& why) {
    clip.channels = channels == 1 ? 1 : 2;
    SDL_AudioCVT cvt;
    const int built = SDL_BuildAudioCVT(&cvt, format, static_cast<Uint8>(channels), rate, AUDIO_S16SYS,
                                        static_cast<Uint8>(clip.channels), kMixRate);
    if (built < 0) {
        why = SDL_GetError();
        return false;
    }
    if (built > 0) {
        cvt.len = static_cast<int>(bytes.size());
        bytes.resize(bytes.size() * static_cast<std::size_t>(cvt.len_mult));
        cvt.buf = bytes.data();
        if (SDL_ConvertAudio(&cvt) != 0) {
            why = SDL_GetError();
            return false;
        }
        bytes.resize(static_cast<std::size_t>(cvt.len_cvt));
    }
    clip.samples.resize(bytes.size() / 2);
    std::memcpy(clip.samples.data(), bytes.data(), clip.samples.size() * 2);
    return true;
}

bool decodeOgg(const std::string& path, Clip& clip, std::string& why) {
    OggVorbis_File file;
    if (vorbis().fopen(path.c_str(), &file) != 0) {
        why = "not an Ogg Vorbis file";
        return false;
    }
    const vorbis_info* info = vorbis().info(&file, -1);
    const int channels = info->channels, rate = static_cast<int>(info->rate);
    std::vector<std::uint8_t> bytes;
    char buffer[8192];
    int section = 0;
    for (;;) {
        const long n = vorbis().read(&file, buffer, sizeof buffer, kBigEndian, 2, 1, &section);
        if (n == OV_HOLE) continue;
        if (n < 0) {
            why = "the file is damaged";
            vorbis().clear(&file);
            return false;
        }
        if (n == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    vorbis().clear(&file);
    return toMixRate(bytes, AUDIO_S16SYS, channels, rate, clip, why);
}

bool decodeWav(const std::string& path, Clip& clip, std::string& why) {
    SDL_AudioSpec wav;
    Uint8* data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &length)) {
        why = SDL_GetError();
        return false;
    }
    std::vector<std::uint8_t> bytes(data, data + length);
    SDL_FreeWAV(data);
    return toMixRate(bytes, wav.format, wav.channels, wav.freq, clip, why);
}

// A clip on a slot, as the sound thread plays it.
struct Slot {
    const Clip* clip = nullptr;  // nullptr: the slot is free
    std::size_t frame = 0;
    float gain = 0;
    bool loop = false;
    std::uint64_t started = 0;  // the order in which slots were taken
};

// The streamed clip, decoded as it plays: a few hundred milliseconds at a time, ahead of the mix,
// since a decoder woken for every device buffer spends more on warming up than on decoding. Straight
// from the decoder when it is stereo at the mixing rate, else through one of SDL's converters.
struct Stream {
    static constexpr int kAhead = 8192;  // frames decoded at a time: 0.37 s, 32 KB
    OggVorbis_File file{};
    std::unique_ptr<WaveStream> wave;  // read instead of `file` when set
    SDL_AudioStream* convert = nullptr;
    long rate = kMixRate;
    bool loop = false;
    bool ended = false;
    float gain = 0;            // 0 while muted
    std::int64_t unheard = 0;  // frames gone by muted, not taken from the decoder yet
    std::vector<std::int16_t> ahead = std::vector<std::int16_t>(kAhead * 2);
    int aheadAt = 0, aheadEnd = 0;  // the frames of `ahead` not played yet

    ~Stream() {
        if (convert) SDL_FreeAudioStream(convert);
        if (!wave) vorbis().clear(&file);
    }

    // Fills `frames` stereo frames; fewer when the stream ends.
    int pull(std::int16_t* out, int frames) {
        if (unheard) catchUp();
        int got = 0;
        while (got < frames && !ended) {
            if (aheadAt == aheadEnd && !refill()) {
                ended = true;
                break;
            }
            const int n = std::min(frames - got, aheadEnd - aheadAt);
            std::memcpy(out + got * 2, ahead.data() + aheadAt * 2, static_cast<std::size_t>(n) * 4);
            got += n;
            aheadAt += n;
        }
        return got;
    }

private:
    // Passes over what went by muted, to where the music would be now.
    void catchUp() {
        const int skip = static_cast<int>(std::min<std::int64_t>(unheard, aheadEnd - aheadAt));
        aheadAt += skip;
        unheard -= skip;
        if (!unheard) return;
        const std::int64_t total = wave ? wave->frames() : vorbis().pcmTotal(&file, -1);
        std::int64_t at = (wave ? wave->position() : vorbis().pcmTell(&file)) + unheard * rate / kMixRate;
        unheard = 0;
        if (convert) SDL_AudioStreamClear(convert);
        if (total > 0 && at >= total) {
            if (!loop) {
                ended = true;
                return;
            }
            at %= total;
        }
        if (wave ? !wave->seek(at) : vorbis().pcmSeek(&file, at) != 0) ended = true;
    }

    // Reads up to `bytes` of decoded samples, from the start again at the end of a loop; 0 at the end.
    long read(char* into, int bytes) {
        if (wave) {
            const int frameBytes = 2 * wave->channels();
            for (int tries = 0; tries < 2; ++tries) {
                const int n = wave->read(reinterpret_cast<std::int16_t*>(into), bytes / frameBytes);
                if (n > 0) return static_cast<long>(n) * frameBytes;
                if (!wave->error().empty() || !loop || wave->frames() == 0 || !wave->seek(0)) break;
            }
            if (!wave->error().empty()) logError("sound: " + wave->error() + "; the music stops");
            return 0;
        }
        int section = 0;
        for (int tries = 0; tries < 4; ++tries) {
            const long n = vorbis().read(&file, into, bytes, kBigEndian, 2, 1, &section);
            if (n > 0) return n;
            if (n == OV_HOLE) continue;
            if (n == 0 && loop && vorbis().rawSeek(&file, 0) == 0) continue;
            return 0;
        }
        return 0;
    }

    // Decodes the next frames into `ahead`; false at the very end.
    bool refill() {
        char* into = reinterpret_cast<char*>(ahead.data());
        const int want = kAhead * 4;
        int got = 0;
        if (!convert) {
            while (got < want) {
                const long n = read(into + got, want - got);
                if (n <= 0) break;
                got += static_cast<int>(n);
            }
        } else {
            char buffer[4096];
            while (SDL_AudioStreamAvailable(convert) < want) {
                const long n = read(buffer, sizeof buffer);
                if (n <= 0) {
                    SDL_AudioStreamFlush(convert);
                    break;
                }
                SDL_AudioStreamPut(convert, buffer, static_cast<int>(n));
            }
            got = std::max(0, SDL_AudioStreamGet(convert, into, want));
        }
        aheadAt = 0;
        aheadEnd = got / 4;
        return aheadEnd > 0;
    }
};

class MixerAudio : public AudioDevice {
public:
    explicit MixerAudio(std::string soundsDir) : dir_(std::move(soundsDir)) {
        for (int& v : loopVoice_) v = -1;
        mix_.resize(kMixFrames * 2);
        music_.resize(kMixFrames * 2);
    }

    ~MixerAudio() override {
        if (device_) SDL_CloseAudioDevice(device_);  // the sound thread is gone after this
        stream_.reset();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Opens the device (SDL's audio is initialised). False, with SDL's error, when there is none.
    bool open(bool held) {
        SDL_AudioSpec want{};
        want.freq = kMixRate;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = kMixFrames;
        want.callback = callback;
        want.userdata = this;
        SDL_AudioSpec got{};
        // The device takes exactly this format: where the system plays another, SDL converts the mix.
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
        if (!device_) return false;
        held_ = held;
        if (!held) SDL_PauseAudioDevice(device_, 0);  // a device opens paused
        decodeAhead();
        return true;
    }

    static void callback(void* self, Uint8* out, int bytes) {
        static_cast<MixerAudio*>(self)->mix(reinterpret_cast<std::int16_t*>(out), bytes / 4);
    }

    void mixByHand(std::int16_t* out, int frames) {
        SDL_LockAudioDevice(device_);
        mix(out, frames);
        SDL_UnlockAudioDevice(device_);
    }

    MixerState state() {
        SDL_LockAudioDevice(device_);
        MixerState s;
        s.open = true;
        s.playing = SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
        for (const Slot& slot : shots_) s.shots += slot.clip ? 1 : 0;
        for (const Slot& slot : loops_) s.loopGains.push_back(slot.clip ? slot.gain : -1.0f);
        s.streaming = stream_ && !stream_->ended;
        s.streamGain = stream_ ? stream_->gain : 0;
        SDL_UnlockAudioDevice(device_);
        return s;
    }

    void playOneShot(const std::string& clip, float volume) override {
        if (suspended_) return;  // nobody is there to hear it, and it is no news on their return
        const Clip* c = load(clip);
        if (!c) return;
        SDL_LockAudioDevice(device_);
        Slot* slot = &shots_[0];
        for (Slot& s : shots_) {
            if (!s.clip) {
                slot = &s;
                break;
            }
            if (s.started < slot->started) slot = &s;
        }
        *slot = {c, 0, gainOf(volume), false, ++taken_};
        SDL_UnlockAudioDevice(device_);
    }

    int startLoop(const std::string& clip, float volume, bool loop) override {
        if (streams(clip)) return startStream(clip, volume, loop);
        const Clip* c = load(clip);
        if (!c) return -1;
        SDL_LockAudioDevice(device_);
        int slot = -1;
        for (int s = 0; s < kLoopSlots && slot < 0; ++s)
            if (!loops_[s].clip) slot = s;
        // Every loop slot is busy: the voice started longest ago makes room.
        if (slot < 0) slot = static_cast<int>(std::min_element(std::begin(loopVoice_), std::end(loopVoice_)) - std::begin(loopVoice_));
        loops_[slot] = {c, 0, gainOf(volume), loop, ++taken_};
        SDL_UnlockAudioDevice(device_);
        if (loopVoice_[slot] >= 0) voices_.erase(loopVoice_[slot]);
        const int voice = nextVoice_++;
        loopVoice_[slot] = voice;
        voices_[voice] = {slot, volume, false};
        return voice;
    }

    void setMuted(int voice, bool muted) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        it->second.muted = muted;
        const float gain = muted ? 0.0f : gainOf(it->second.volume);
        SDL_LockAudioDevice(device_);
        if (it->second.slot == kStreamSlot) {
            if (stream_) stream_->gain = gain;
        } else {
            loops_[it->second.slot].gain = gain;
        }
        SDL_UnlockAudioDevice(device_);
    }

    // The device stops where it is (the music goes on from there on the player's return).
    void setSuspended(bool suspended) override {
        suspended_ = suspended;
        if (!held_) SDL_PauseAudioDevice(device_, suspended ? 1 : 0);
    }

    void stop(int voice) override {
        auto it = voices_.find(voice);
        if (it == voices_.end()) return;
        std::unique_ptr<Stream> gone;
        SDL_LockAudioDevice(device_);
        if (it->second.slot == kStreamSlot) {
            gone = std::move(stream_);
            streamVoice_ = -1;
        } else {
            loops_[it->second.slot].clip = nullptr;
            loopVoice_[it->second.slot] = -1;
        }
        SDL_UnlockAudioDevice(device_);
        voices_.erase(it);
    }

private:
    static constexpr int kStreamSlot = -1;  // the voice is the one stream
    struct Voice {
        int slot;
        float volume;
        bool muted;
    };

    static float gainOf(float volume) { return volume > 0 ? std::min(volume, 1.0f) : 0.0f; }

    // The sound thread's work: every sounding slot and the stream added up, then clipped to 16 bits.
    void mix(std::int16_t* out, int frames) {
        if (static_cast<int>(mix_.size()) < frames * 2) mix_.resize(frames * 2), music_.resize(frames * 2);
        bool heard = false;
        auto add = [&](Slot& slot) {
            if (!slot.clip) return;
            const Clip& clip = *slot.clip;
            const std::size_t length = clip.frames();
            int done = 0;
            while (done < frames && slot.clip) {
                const int n = static_cast<int>(std::min<std::size_t>(frames - done, length - slot.frame));
                if (slot.gain > 0) {
                    if (!heard) std::fill(mix_.begin(), mix_.begin() + frames * 2, 0.0f), heard = true;
                    float* to = mix_.data() + done * 2;
                    const std::int16_t* from = clip.samples.data() + slot.frame * clip.channels;
                    if (clip.channels == 1)
                        for (int i = 0; i < n; ++i) to[2 * i] += from[i] * slot.gain, to[2 * i + 1] += from[i] * slot.gain;
                    else
                        for (int i = 0; i < 2 * n; ++i) to[i] += from[i] * slot.gain;
                }
                done += n;
                slot.frame += n;
                if (slot.frame >= length) {
                    slot.frame = 0;
                    if (!slot.loop || length == 0) slot.clip = nullptr;
                }
            }
        };
        for (Slot& slot : loops_) add(slot);
        for (Slot& slot : shots_) add(slot);
        int streamed = 0;
        if (stream_ && !stream_->ended) {
            if (stream_->gain > 0) {
                streamed = stream_->pull(music_.data(), frames);
            } else {
                stream_->unheard += frames;
            }
        }
        if (!heard && streamed == 0) {
            std::memset(out, 0, static_cast<std::size_t>(frames) * 4);
            return;
        }
        const float g = stream_ ? stream_->gain : 0;
        if (!heard) {
            // Only the music: scaled straight into the device's buffer.
            const int gain = static_cast<int>(std::lround(g * 32768));
            for (int i = 0; i < streamed * 2; ++i) out[i] = static_cast<std::int16_t>((music_[i] * gain) >> 15);
            std::memset(out + streamed * 2, 0, static_cast<std::size_t>(frames - streamed) * 4);
            return;
        }
        for (int i = 0; i < streamed * 2; ++i) mix_[i] += music_[i] * g;
        for (int i = 0; i < frames * 2; ++i)
            out[i] = static_cast<std::int16_t>(std::clamp(std::lround(mix_[i]), -32768L, 32767L));
    }

    std::string oggPath(const std::string& clip) const { return dir_ + "/" + clip + ".ogg"; }

    bool streams(const std::string& clip) const {
        std::error_code ec;
        return std::filesystem::exists(oggPath(clip), ec);
    }

    int startStream(const std::string& clip, float volume, bool loop) {
        if (broken_.count(clip)) return -1;  // a broken clip is tried once
        auto stream = std::make_unique<Stream>();
        std::string why, wavWhy;
        const std::string wav = dir_ + "/" + clip + ".wav";
        std::error_code ec;
        if (std::filesystem::exists(wav, ec)) {
            stream->wave = WaveStream::open(wav, wavWhy);
            if (!stream->wave) logError("sound: " + wavWhy + "; clip \"" + clip + "\" plays from " + oggPath(clip));
        }
        int channels = 2;
        if (stream->wave) {
            stream->rate = stream->wave->rate();
            channels = stream->wave->channels();
        } else if (vorbis().fopen(oggPath(clip).c_str(), &stream->file) != 0) {
            why = oggPath(clip) + ": not an Ogg Vorbis file";
        } else {
            const vorbis_info* info = vorbis().info(&stream->file, -1);
            stream->rate = info->rate;
            channels = info->channels;
        }
        if (why.empty() && (channels != 2 || stream->rate != kMixRate)) {
            stream->convert = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels),
                                                 static_cast<int>(stream->rate), AUDIO_S16SYS, 2, kMixRate);
            if (!stream->convert) why = (stream->wave ? wav : oggPath(clip)) + ": " + SDL_GetError();
        }
        if (!why.empty()) {
            logError("sound: clip \"" + clip + "\" cannot be loaded: " + why + "; it is not played");
            broken_.insert(clip);
            return -1;
        }
        stream->loop = loop;
        stream->gain = gainOf(volume);
        // One stream at a time: the newer one plays.
        if (streamVoice_ >= 0) voices_.erase(streamVoice_);
        SDL_LockAudioDevice(device_);
        std::swap(stream_, stream);
        SDL_UnlockAudioDevice(device_);
        const int voice = nextVoice_++;
        streamVoice_ = voice;
        voices_[voice] = {kStreamSlot, volume, false};
        return voice;  // the stream replaced (if any) is closed here, out of the sound thread's way
    }

    // The short clips of the folder (the effects; not the music) are decoded beside the game from
    // the moment sound starts, so that no frame waits for an effect decoded when first heard.
    void decodeAhead() {
        ahead_ = std::async(std::launch::async, [dir = dir_] {
            constexpr std::uintmax_t kShortClip = 64 * 1024;  // bytes of file: a second or two of sound
            std::unordered_map<std::string, std::unique_ptr<Clip>> clips;
            std::error_code ec;
            for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
                const std::filesystem::path& path = entry.path();
                const std::string ext = path.extension().string();
                std::error_code sizeError;
                if ((ext != ".ogg" && ext != ".wav") || entry.file_size(sizeError) > kShortClip || sizeError) continue;
                std::filesystem::path ogg = path;
                if (ext == ".wav" && std::filesystem::exists(ogg.replace_extension(".ogg"), ec)) continue;  // as played
                auto clip = std::make_unique<Clip>();
                std::string why;  // a clip that fails here is tried, and reported, when it is played
                if (ext == ".ogg" ? decodeOgg(path.string(), *clip, why) : decodeWav(path.string(), *clip, why))
                    clips.try_emplace(path.stem().string(), std::move(clip));
            }
            return clips;
        });
    }

    const Clip* load(const std::string& clip) {
        if (ahead_.valid())
            for (auto& [name, decoded] : ahead_.get()) clips_.try_emplace(name, std::move(decoded));
        auto it = clips_.find(clip);
        if (it != clips_.end()) return it->second.get();
        auto decoded = std::make_unique<Clip>();
        bool ok = false;
        std::string tried;
        for (const char* ext : {".ogg", ".wav"}) {
            std::string path = dir_ + "/" + clip + ext;
            std::error_code ec;
            if (!std::filesystem::exists(path, ec)) continue;
            std::string why;
            ok = std::string(ext) == ".ogg" ? decodeOgg(path, *decoded, why) : decodeWav(path, *decoded, why);
            if (ok) break;
            tried += " " + path + ": " + why + ";";
        }
        if (!ok) {
            logError("sound: clip \"" + clip + "\" " +
                     (tried.empty() ? "has no file " + dir_ + "/" + clip + ".ogg or .wav" : "cannot be loaded:" + tried) +
                     "; it is not played");
            decoded.reset();  // a missing clip is looked for once
        }
        return (clips_[clip] = std::move(decoded)).get();
    }

    std::string dir_;
    SDL_AudioDeviceID device_ = 0;
    bool held_ = false;       // mixed only by hand (tests)
    bool suspended_ = false;  // the player is away
    // Main thread only.
    std::unordered_map<std::string, std::unique_ptr<Clip>> clips_;
    std::future<std::unordered_map<std::string, std::unique_ptr<Clip>>> ahead_;  // until first needed
    std::set<std::string> broken_;
    std::map<int, Voice> voices_;
    int loopVoice_[kLoopSlots];
    int streamVoice_ = -1;
    int nextVoice_ = 1;
    // Shared with the sound thread, under the device's lock.
    Slot shots_[kShotSlots];
    Slot loops_[kLoopSlots];
    std::unique_ptr<Stream> stream_;
    std::uint64_t taken_ = 0;
    // The sound thread's own.
    std::vector<float> mix_;
    std::vector<std::int16_t> music_;
};

}  // namespace

std::unique_ptr<AudioDevice> openMixer(const std::string& soundsDir, bool held) {
    if (!vorbis().error.empty()) {
        logInfo("sound: " + vorbis().error + "; playing silently");
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logInfo(std::string("sound: no sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;
    }
    auto mixer = std::make_unique<MixerAudio>(soundsDir);
    if (!mixer->open(held)) {
        logInfo(std::string("sound: cannot open the sound device (") + SDL_GetError() + "); playing silently");
        return nullptr;  // and SDL's audio is shut again
    }
    return mixer;
}

}  // namespace engine::backends::sdl

namespace engine::backends {

std::unique_ptr<AudioDevice> createAudio(const std::string& soundsDir) {
    if (auto mixer = sdl::openMixer(soundsDir, false)) return mixer;
    return createSilentAudio();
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
        if (suspended_) real_->setSuspended(true);
        for (auto& [voice, loop] : loops_) {
            loop.real = real_->startLoop(loop.clip, loop.volume, loop.loop);
            if (loop.muted && loop.real >= 0) real_->setMuted(loop.real, true);
        }
        for (const auto& [clip, volume] : shots_) real_->playOneShot(clip, volume);
        shots_.clear();
    }

    void setSuspended(bool suspended) override {
        suspended_ = suspended;
        if (real_) real_->setSuspended(suspended);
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
public:
    std::unique_ptr<AudioDevice> real_;

private:
    std::map<int, Loop> loops_;
    std::vector<std::pair<std::string, float>> shots_;
    int nextVoice_ = 1;
    bool suspended_ = false;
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

namespace engine::backends::sdl {

void mixFrames(AudioDevice& mixer, std::int16_t* out, int frames) {
    if (auto* m = dynamic_cast<MixerAudio*>(&mixer)) m->mixByHand(out, frames);
}

MixerState mixerState(AudioDevice& audio) {
    if (auto* m = dynamic_cast<MixerAudio*>(&audio)) return m->state();
    if (auto* later = dynamic_cast<LaterAudio*>(&audio); later && later->real_) return mixerState(*later->real_);
    return {};
}

}  // namespace engine::backends::sdl
