#include "WaveStream.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace engine::backends {
namespace {

constexpr int kFormatPcm = 1;
constexpr int kFormatAdpcm = 2;
constexpr int kMostChunks = 64;           // chunks looked at before "data": a WAV file has a handful
constexpr long kLongestFormat = 4096;      // bytes of "fmt " read: 256 coefficient pairs and room
constexpr int kLongestBlock = 1 << 16;    // bytes of one ADPCM block

std::uint32_t u32(const std::uint8_t* p) {
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::int16_t s16(const std::uint8_t* p) { return static_cast<std::int16_t>(u16(p)); }

// How each 4-bit step scales the next step size, in 256ths.
constexpr int kAdapt[16] = {230, 230, 230, 230, 307, 409, 512, 614, 768, 614, 512, 409, 307, 230, 230, 230};

struct Channel {
    int coefficient1 = 0, coefficient2 = 0;
    std::int32_t step = 0, sample1 = 0, sample2 = 0;

    // Samples stay within 16 bits and the step within 2^20, so nothing here overflows 64 bits
    // (the prediction) or 32 (the rest).
    std::int16_t next(int nibble) {
        const auto predicted = static_cast<std::int32_t>(
            (static_cast<std::int64_t>(sample1) * coefficient1 + static_cast<std::int64_t>(sample2) * coefficient2) / 256);
        const int signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        const std::int32_t sample = std::clamp(predicted + signedNibble * step, -32768, 32767);
        sample2 = sample1;
        sample1 = sample;
        // The step never falls below 16; a damaged block cannot make it grow without bound.
        step = std::clamp(step * kAdapt[nibble] / 256, 16, 1 << 20);
        return static_cast<std::int16_t>(sample);
    }
};

}  // namespace

std::unique_ptr<WaveStream> WaveStream::open(const std::string& path, std::string& error) {
    std::unique_ptr<WaveStream> wave(new WaveStream());
    wave->path_ = path;
    wave->file_ = std::fopen(path.c_str(), "rb");
    if (!wave->file_) {
        error = path + ": cannot be opened: " + std::strerror(errno);
        return nullptr;
    }
    std::setvbuf(wave->file_, nullptr, _IOFBF, 32 * 1024);  // a few reads a second, not one a block
    if (!wave->readHeader()) {
        error = wave->error_;
        return nullptr;
    }
    return wave;
}

WaveStream::~WaveStream() {
    if (file_) std::fclose(file_);
}

bool WaveStream::fail(const std::string& why) {
    error_ = path_ + ": " + why;
    return false;
}

bool WaveStream::readHeader() {
    std::uint8_t riff[12];
    if (std::fread(riff, 1, 12, file_) != 12 || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return fail("not a WAV file");
    std::vector<std::uint8_t> format;
    std::int64_t factFrames = -1;
    for (int chunks = 0;; ++chunks) {
        std::uint8_t head[8];
        if (chunks == kMostChunks || std::fread(head, 1, 8, file_) != 8) return fail("has no sound data");
        const std::uint32_t size = u32(head + 4);
        const long at = std::ftell(file_);
        if (std::memcmp(head, "fmt ", 4) == 0) {
            format.resize(std::min<std::uint32_t>(size, kLongestFormat));
            if (std::fread(format.data(), 1, format.size(), file_) != format.size()) return fail("its format is cut short");
        } else if (std::memcmp(head, "fact", 4) == 0 && size >= 4) {
            std::uint8_t count[4];
            if (std::fread(count, 1, 4, file_) != 4) return fail("its frame count is cut short");
            factFrames = u32(count);
        } else if (std::memcmp(head, "data", 4) == 0) {
            if (format.empty()) return fail("its sound data comes before its format");
            dataStart_ = at;
            std::fseek(file_, 0, SEEK_END);
            dataBytes_ = std::min<std::int64_t>(size, std::ftell(file_) - at);  // a file cut short plays what it has
            break;
        }
        // Chunks are padded to an even length.
        if (std::fseek(file_, at + static_cast<long>(size) + (size & 1), SEEK_SET) != 0) return fail("has no sound data");
    }
    if (format.size() < 16) return fail("its format is cut short");
    const int tag = u16(format.data());
    channels_ = u16(format.data() + 2);
    rate_ = static_cast<int>(u32(format.data() + 4));
    const int align = u16(format.data() + 12), bits = u16(format.data() + 14);
    if (channels_ < 1 || channels_ > 2) return fail("has " + std::to_string(channels_) + " channels (one or two are played)");
    if (rate_ < 1000 || rate_ > 192000) return fail("has a sample rate of " + std::to_string(rate_) + " Hz");
    if (tag == kFormatPcm && bits == 16) {
        frames_ = dataBytes_ / (2 * channels_);
    } else if (tag == kFormatAdpcm && bits == 4) {
        // After the common part: the extra size, frames per block, and the predictor coefficients.
        if (format.size() < 22) return fail("its ADPCM format is cut short");
        framesPerBlock_ = u16(format.data() + 18);
        const int pairs = u16(format.data() + 20);
        blockAlign_ = align;
        if (pairs < 1 || format.size() < 22 + 4u * static_cast<unsigned>(pairs)) return fail("its ADPCM coefficients are missing");
        if (blockAlign_ < 7 * channels_ || blockAlign_ > kLongestBlock ||
            framesPerBlock_ != (blockAlign_ - 7 * channels_) * 2 / channels_ + 2)
            return fail("its ADPCM blocks are not laid out as their size says");
        for (int i = 0; i < 2 * pairs; ++i) coefficients_.push_back(s16(format.data() + 22 + 2 * i));
        const std::int64_t whole = dataBytes_ / blockAlign_, rest = dataBytes_ % blockAlign_;
        frames_ = whole * framesPerBlock_ + (rest >= 7 * channels_ ? (rest - 7 * channels_) * 2 / channels_ + 2 : 0);
        // The last block is usually padded out: the frame count says where the sound ends.
        if (factFrames >= 0) frames_ = std::min(frames_, factFrames);
        adpcm_ = true;
        blockBytes_.resize(static_cast<std::size_t>(blockAlign_));
        block_.resize(static_cast<std::size_t>(framesPerBlock_ * channels_));
    } else {
        return fail("is neither 16-bit PCM nor Microsoft ADPCM (format " + std::to_string(tag) + ", " +
                    std::to_string(bits) + " bits)");
    }
    return seek(0);
}

bool WaveStream::loadBlock(std::int64_t block) {
    const std::int64_t at = block * blockAlign_;
    const auto bytes = static_cast<int>(std::min<std::int64_t>(blockAlign_, dataBytes_ - at));
    // Blocks played in order are read on without a seek, which would empty the file's buffer.
    const bool inOrder = blockNumber_ >= 0 && block == blockNumber_ + 1;
    blockNumber_ = -1;  // until this block is whole
    if (bytes < 7 * channels_ || (!inOrder && std::fseek(file_, dataStart_ + static_cast<long>(at), SEEK_SET) != 0) ||
        std::fread(blockBytes_.data(), 1, static_cast<std::size_t>(bytes), file_) != static_cast<std::size_t>(bytes))
        return fail("cannot be read past frame " + std::to_string(position_));
    const std::uint8_t* p = blockBytes_.data();
    Channel state[2];
    for (int c = 0; c < channels_; ++c) {
        const std::size_t pair = p[c];
        if (2 * pair + 1 >= coefficients_.size()) return fail("block " + std::to_string(block) + " is damaged");
        state[c].coefficient1 = coefficients_[2 * pair];
        state[c].coefficient2 = coefficients_[2 * pair + 1];
    }
    p += channels_;
    for (int c = 0; c < channels_; ++c, p += 2) state[c].step = s16(p);
    for (int c = 0; c < channels_; ++c, p += 2) state[c].sample1 = s16(p);
    for (int c = 0; c < channels_; ++c, p += 2) state[c].sample2 = s16(p);
    // The block's first two frames are the ones its header holds, older first; then one nibble a
    // sample, the high nibble first (in stereo, the left channel's).
    std::int16_t* out = block_.data();
    for (int c = 0; c < channels_; ++c) *out++ = static_cast<std::int16_t>(state[c].sample2);
    for (int c = 0; c < channels_; ++c) *out++ = static_cast<std::int16_t>(state[c].sample1);
    const std::uint8_t* end = blockBytes_.data() + bytes;
    Channel& second = state[channels_ - 1];  // in mono, both nibbles are the one channel's
    for (; p < end; ++p) {
        *out++ = state[0].next(*p >> 4);
        *out++ = second.next(*p & 15);
    }
    blockNumber_ = block;
    blockFrames_ = static_cast<int>((out - block_.data()) / channels_);
    return true;
}

int WaveStream::read(std::int16_t* out, int count) {
    int got = 0;
    if (!adpcm_) {
        const int want = static_cast<int>(std::min<std::int64_t>(count, frames_ - position_));
        if (want > 0) got = static_cast<int>(std::fread(out, 2u * channels_, static_cast<std::size_t>(want), file_));
        if (got < want) fail("cannot be read past frame " + std::to_string(position_ + got));
        // WAV samples are little-endian.
        const std::uint16_t probe = 1;
        if (*reinterpret_cast<const std::uint8_t*>(&probe) == 0)
            for (int i = 0; i < got * channels_; ++i) out[i] = s16(reinterpret_cast<const std::uint8_t*>(out + i));
        position_ += got;
        return got;
    }
    while (got < count && position_ < frames_) {
        const std::int64_t block = position_ / framesPerBlock_;
        if (block != blockNumber_ && !loadBlock(block)) break;
        const int in = static_cast<int>(position_ - block * framesPerBlock_);
        const int n = static_cast<int>(std::min<std::int64_t>({count - got, blockFrames_ - in, frames_ - position_}));
        if (n <= 0) break;
        std::memcpy(out + got * channels_, block_.data() + in * channels_, static_cast<std::size_t>(n * channels_) * 2);
        got += n;
        position_ += n;
    }
    return got;
}

bool WaveStream::seek(std::int64_t frame) {
    if (frame < 0 || frame > frames_) return fail("has no frame " + std::to_string(frame));
    position_ = frame;
    if (adpcm_) {
        if (frame / framesPerBlock_ != blockNumber_) blockNumber_ = -1;  // the next block read seeks
        return true;
    }
    return std::fseek(file_, dataStart_ + static_cast<long>(frame * 2 * channels_), SEEK_SET) == 0 ||
           fail("cannot be read at frame " + std::to_string(frame));
}

}  // namespace engine::backends
