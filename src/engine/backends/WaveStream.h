#pragma once
// A WAV file played as it is read, a block at a time: 16-bit PCM, or Microsoft ADPCM (4 bits a
// sample, a quarter of PCM's size). The music is kept as ADPCM because decoding it is a few
// additions a sample: an Ogg decoder costs the sound thread far more, and on a still screen the
// sound thread is most of what the game spends.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace engine::backends {

class WaveStream {
public:
    // Opens `path` and reads its header. nullptr, with `error` naming the file and what is wrong,
    // when it is not a WAV file of one of the two kinds, with one or two channels.
    static std::unique_ptr<WaveStream> open(const std::string& path, std::string& error);
    ~WaveStream();
    WaveStream(const WaveStream&) = delete;
    WaveStream& operator=(const WaveStream&) = delete;

    int channels() const { return channels_; }
    int rate() const { return rate_; }
    std::int64_t frames() const { return frames_; }  // frames of sound in the file
    std::int64_t position() const { return position_; }

    // Reads up to `count` frames of interleaved 16-bit samples into `out`. Fewer at the end of the
    // file; 0 there, or when the file cannot be read any further (`error` then says why).
    int read(std::int16_t* out, int count);
    // Goes to `frame`, 0 … frames(). False when the file cannot be read there.
    bool seek(std::int64_t frame);
    const std::string& error() const { return error_; }

private:
    WaveStream() = default;
    bool readHeader();
    bool loadBlock(std::int64_t block);
    bool fail(const std::string& why);

    std::string path_, error_;
    std::FILE* file_ = nullptr;
    bool adpcm_ = false;
    int channels_ = 0, rate_ = 0;
    std::int64_t frames_ = 0, position_ = 0;
    long dataStart_ = 0;
    std::int64_t dataBytes_ = 0;
    // ADPCM: each block starts afresh, so any frame is reached by decoding its block alone.
    int blockAlign_ = 0, framesPerBlock_ = 0;
    std::vector<std::int16_t> coefficients_;  // pairs
    std::vector<std::uint8_t> blockBytes_;
    std::vector<std::int16_t> block_;         // the decoded block that holds `position_`
    std::int64_t blockNumber_ = -1;
    int blockFrames_ = 0;
};

}  // namespace engine::backends
