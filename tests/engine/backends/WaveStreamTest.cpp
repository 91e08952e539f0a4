/*
 * Checks WaveStream against sounds whose samples are known: built here byte by byte, or decoded a
 * second time by SDL. The helpers nest, with u16 and u32 making the fields, adpcmFormat the format
 * chunk and wav the whole file, which TempDir puts on disk for WaveStream::open. Sound is then
 * pulled in chunks until read returns 0, and that also happens at a damaged block, so error()
 * tells the two ends apart.
 */
#include "engine/backends/WaveStream.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "TempDir.h"

namespace {

using backend_tests::TempDir;
using engine::backends::WaveStream;

// The low byte comes first, as RIFF files need, whatever the machine's own byte order.
std::string u32(std::uint32_t v) { return {char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; }
std::string u16(std::uint16_t v) { return {char(v), char(v >> 8)}; }

// The seven predictor pairs every Microsoft ADPCM file carries.
const int kPairs[7][2] = {{256, 0}, {512, -256}, {0, 0}, {192, 64}, {240, 0}, {460, -208}, {392, -232}};

// A block opens with 7 bytes per channel, a predictor byte, a step and two samples; each byte
// after that holds two 4-bit samples. Frames per block are thus the nibbles per channel plus the
// two samples in the header: 256 bytes in mono give (256 - 7) * 2 + 2 = 500, and so do 512 in
// stereo.
std::string adpcmFormat(int channels, int blockAlign) {
    std::string extra = u16(static_cast<std::uint16_t>((blockAlign - 7 * channels) * 2 / channels + 2)) + u16(7);
    for (const auto& pair : kPairs) extra += u16(static_cast<std::uint16_t>(pair[0])) + u16(static_cast<std::uint16_t>(pair[1]));
    return u16(2) + u16(static_cast<std::uint16_t>(channels)) + u32(22050) + u32(11025 * channels) +
           u16(static_cast<std::uint16_t>(blockAlign)) + u16(4) + u16(static_cast<std::uint16_t>(extra.size())) + extra;
}

std::string wav(const std::string& format, const std::string& data, std::int64_t fact = -1) {
    // The brackets make "fmt " join a std::string first; two bare literals cannot be added. A
    // negative fact leaves that chunk out, so the length has to follow from the data alone.
    std::string body = "WAVE" + ("fmt " + u32(static_cast<std::uint32_t>(format.size())) + format);
    if (fact >= 0) body += "fact" + u32(4) + u32(static_cast<std::uint32_t>(fact));
    body += "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
    return "RIFF" + u32(static_cast<std::uint32_t>(body.size())) + body;
}

// chunk and the result of read count frames, while the vectors count samples, so both are
// multiplied by the channels.
std::vector<std::int16_t> readAll(WaveStream& wave, int chunk) {
    std::vector<std::int16_t> all, part(static_cast<std::size_t>(chunk * wave.channels()));
    while (int n = wave.read(part.data(), chunk)) all.insert(all.end(), part.begin(), part.begin() + n * wave.channels());
    return all;
}

// SDL's own decoder reads the whole file; it plays a padded last block out to its end.
std::vector<std::int16_t> sdlDecode(const std::string& path) {
    SDL_AudioSpec format;
    Uint8* bytes = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &format, &bytes, &length)) return {};
    // SDL hands ADPCM back as 16-bit samples, so length in bytes is halved. They are copied out
    // before SDL's buffer is freed.
    std::vector<std::int16_t> samples(reinterpret_cast<std::int16_t*>(bytes), reinterpret_cast<std::int16_t*>(bytes) + length / 2);
    SDL_FreeWAV(bytes);
    return samples;
}

TEST(WaveStream, TheMusicReadsAsSdlDecodesItAndEndsWhereItsFrameCountSays) {
    const std::string path = std::string(LODESTAR_SOURCE_RESOURCES) + "/Sounds/music.wav";
    std::string error;
    auto wave = WaveStream::open(path, error);
    ASSERT_NE(wave, nullptr) << error;
    EXPECT_EQ(wave->channels(), 2);
    EXPECT_EQ(wave->rate(), 22050);
    const auto ours = readAll(*wave, 3001);  // chunks that end inside blocks
    const auto sdl = sdlDecode(path);
    ASSERT_EQ(ours.size(), static_cast<std::size_t>(wave->frames() * 2));
    ASSERT_GT(sdl.size(), ours.size()) << "the last block is padded, and the padding is not played";
    // std::equal takes no end for the second range, so it relies on the size checks above: sdl
    // must be at least as long as ours.
    EXPECT_TRUE(std::equal(ours.begin(), ours.end(), sdl.begin()));
    EXPECT_TRUE(wave->error().empty());
    // Seeking into the middle of a block reads on exactly as playing through does.
    for (std::int64_t frame : {std::int64_t{0}, std::int64_t{123457}, wave->frames() - 10}) {
        ASSERT_TRUE(wave->seek(frame));
        std::vector<std::int16_t> part(40);
        const int n = wave->read(part.data(), 20);
        EXPECT_EQ(n, std::min<std::int64_t>(20, wave->frames() - frame));
        EXPECT_TRUE(std::equal(part.begin(), part.begin() + n * 2, ours.begin() + frame * 2)) << "at frame " << frame;
    }
    EXPECT_FALSE(wave->seek(wave->frames() + 1));
}

TEST(WaveStream, AnyBlocksDecodeAsSdlDecodesThemInMonoAndStereo) {
    // A fixed seed makes the same blocks on every run, so a failure can be repeated.
    std::mt19937 random(7);
    TempDir dir;
    for (int channels : {1, 2}) {
        const int blockAlign = 256 * channels, perBlock = (blockAlign - 7 * channels) * 2 / channels + 2;
        std::string data;
        for (int block = 0; block < 5; ++block) {
            std::string bytes;
            // For stereo the header is interleaved by field: both pair numbers, then both steps,
            // then the samples. Pair numbers stay within 0 to 6, the seven that the format lists.
            for (int c = 0; c < channels; ++c) bytes += char(random() % 7);  // a predictor pair
            for (int c = 0; c < channels; ++c) bytes += u16(static_cast<std::uint16_t>(16 + random() % 2000));  // step
            for (int i = 0; i < 2 * channels; ++i) bytes += u16(static_cast<std::uint16_t>(random()));  // two samples
            // Steps of at most four (as an encoder's are, mostly) keep the step size in bounds.
            const int nibbles[] = {0, 1, 2, 3, 4, 12, 13, 14, 15};
            while (static_cast<int>(bytes.size()) < blockAlign)
                bytes += char(nibbles[random() % 9] << 4 | nibbles[random() % 9]);
            data += bytes;
        }
        const std::string format = adpcmFormat(channels, blockAlign);
        std::string error;
        const std::string whole = dir.write("whole.wav", wav(format, data));
        auto wave = WaveStream::open(whole, error);
        ASSERT_NE(wave, nullptr) << error;
        const auto all = readAll(*wave, 100);
        EXPECT_EQ(all, sdlDecode(whole)) << channels << " channels";
        // The frame count ends the sound inside the last block, as a padded block does; a block
        // cut short plays the frames it holds. Either way the frames played are the same as before.
        const std::int64_t counted = 4 * perBlock + 123;
        // perBlock is 500 for both layouts, so counted is 2123. Cut by 100 bytes, the last block
        // still holds (256 - 100 - 7) * 2 + 2 = 300 frames in mono and 400 in stereo, making held
        // 2300 or 2400.
        const int shortBy = 100, held = 4 * perBlock + (blockAlign - shortBy - 7 * channels) * 2 / channels + 2;
        // Both pairs need the same type to share one list, hence the cast of held to 64 bits.
        for (const auto& [bytes, frames] : {std::pair{wav(format, data, counted), counted},
                                            std::pair{wav(format, data.substr(0, data.size() - shortBy)), std::int64_t{held}}}) {
            wave = WaveStream::open(dir.write("part.wav", bytes), error);
            ASSERT_NE(wave, nullptr) << error;
            EXPECT_EQ(wave->frames(), frames);
            EXPECT_EQ(readAll(*wave, 77), std::vector<std::int16_t>(all.begin(), all.begin() + frames * channels))
                << channels << " channels, " << frames << " frames";
        }
    }
}

TEST(WaveStream, SixteenBitPcmIsReadAsItIs) {
    TempDir dir;
    std::string data;
    std::vector<std::int16_t> samples;
    for (int i = 0; i < 999; ++i) {
        // Values run from -30000 to 30878, so both signs occur and none overflows 16 bits.
        samples.push_back(static_cast<std::int16_t>(i * 61 - 30000));
        data += u16(static_cast<std::uint16_t>(samples.back()));
    }
    const std::string pcm = u16(1) + u16(1) + u32(11025) + u32(22050) + u16(2) + u16(16);
    std::string error;
    auto wave = WaveStream::open(dir.write("pcm.wav", wav(pcm, data)), error);
    ASSERT_NE(wave, nullptr) << error;
    EXPECT_EQ(wave->rate(), 11025);
    EXPECT_EQ(readAll(*wave, 64), samples);
    ASSERT_TRUE(wave->seek(500));
    std::int16_t one = 0;
    EXPECT_EQ(wave->read(&one, 1), 1);
    EXPECT_EQ(one, samples[500]);
}

TEST(WaveStream, FilesThatCannotBePlayedAreRefusedWithTheFileAndTheFault) {
    TempDir dir;
    const std::string ima = u16(0x11) + u16(2) + u32(22050) + u32(22050) + u16(1024) + u16(4) + u16(2) + u16(1017);
    std::string wrongLayout = adpcmFormat(2, 1024);
    // Byte 18 is the low byte of the first field after the 18 fixed bytes. Blocks of 1024 bytes in
    // stereo hold 1012 frames, 0x3f4; clearing the low byte leaves 768, which disagrees with the
    // block size.
    wrongLayout[18] = 0;  // frames per block
    struct Case {
        const char* name;
        std::string bytes, fault;
    } cases[] = {
        {"text", "not a sound at all", "not a WAV file"},
        {"empty", "RIFF" + u32(4) + "WAVE", "has no sound data"},
        {"ima", wav(ima, std::string(1024, '\0')), "neither 16-bit PCM nor Microsoft ADPCM (format 17, 4 bits)"},
        {"surround", wav(u16(1) + u16(6) + u32(22050) + u32(264600) + u16(12) + u16(16), std::string(1200, '\0')),
         "has 6 channels"},
        {"layout", wav(wrongLayout, std::string(1024, '\0')), "not laid out as their size says"},
        {"short", wav(u16(2) + u16(2) + u32(22050), ""), "its format is cut short"},
        {"order", "RIFF" + u32(20) + "WAVEdata" + u32(4) + "abcd", "its sound data comes before its format"},
    };
    for (const Case& c : cases) {
        const std::string path = dir.write(std::string(c.name) + ".wav", c.bytes);
        std::string error;
        EXPECT_EQ(WaveStream::open(path, error), nullptr) << c.name;
        // rfind from position 0 can match only at the start, so the message must begin with the
        // path.
        EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.fault), std::string::npos) << c.name << ": " << error;
    }
    std::string error;
    EXPECT_EQ(WaveStream::open(dir.file("absent.wav"), error), nullptr);
    EXPECT_NE(error.find("absent.wav: cannot be opened"), std::string::npos) << error;
}

TEST(WaveStream, ADamagedBlockEndsTheSoundThereAndSaysSo) {
    TempDir dir;
    std::string block(512, '\0');
    // With pair 0, step 16 and zeros elsewhere, each block is valid and decodes to 500 frames.
    for (int c = 0; c < 2; ++c) block[2 + 2 * c] = 16;  // steps
    std::string data = block + block + block;
    // Byte 1024 is the first of the third 512-byte block, the left channel's pair number, and 9 is
    // beyond the last pair, 6. Opening still succeeds, as the fault shows only when that block is
    // read.
    data[1024] = 9;  // the third block names a predictor pair the file does not have
    std::string error;
    auto wave = WaveStream::open(dir.write("damaged.wav", wav(adpcmFormat(2, 512), data)), error);
    ASSERT_NE(wave, nullptr) << error;
    const auto all = readAll(*wave, 1000);
    // Two good blocks of 500 stereo frames come out, 2000 samples. The message counts blocks from
    // 0, so the third is block 2.
    EXPECT_EQ(all.size(), 2u * 2 * 500);
    EXPECT_NE(wave->error().find("damaged.wav: block 2 is damaged"), std::string::npos) << wave->error();
}

}  // namespace
