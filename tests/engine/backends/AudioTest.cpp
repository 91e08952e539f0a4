#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>

#include "TempDir.h"
#include "engine/backends/Backends.h"

namespace {

using backend_tests::TempDir;
using engine::backends::createAudio;
using engine::backends::createSilentAudio;

// A short mono 16-bit WAV tone, written byte by byte.
std::string toneWav(double seconds) {
    const int rate = 22050;
    const int samples = static_cast<int>(rate * seconds);
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (int i = 0; i < samples; ++i)
        data += u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.06))));
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
}

class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        if (!old_.empty()) setenv("SDL_AUDIODRIVER", old_.c_str(), 1);
        else unsetenv("SDL_AUDIODRIVER");
    }

private:
    std::string old_;
};

TEST(SilentAudio, AcceptsEverythingAndNumbersVoices) {
    auto audio = createSilentAudio();
    audio->playOneShot("anything", 1);
    std::set<int> voices;
    for (int i = 0; i < 5; ++i) voices.insert(audio->startLoop("music", 0.5f, true));
    EXPECT_EQ(voices.size(), 5u);
    EXPECT_GE(*voices.begin(), 0);
    audio->setMuted(*voices.begin(), true);
    audio->stop(*voices.begin());
    audio->stop(12345);
}

TEST(MixerAudio, WithoutASoundDeviceFallsBackToSilence) {
    AudioDriver driver("no-such-sound-driver");
    testing::internal::CaptureStderr();
    auto audio = createAudio("/nonexistent");
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(log.find("[info]"), std::string::npos) << log;
    EXPECT_GE(audio->startLoop("music", 1, true), 0);  // the silent device still numbers voices
    audio->playOneShot("pop", 1);
}

class DummyDeviceAudio : public testing::Test {
protected:
    void SetUp() override {
        dir.write("pop.wav", toneWav(0.5));
        dir.write("music.wav", toneWav(2.0));
        dir.write("broken.ogg", "not a sound");
        testing::internal::CaptureStderr();
        audio = createAudio(dir.path().string());
        log = testing::internal::GetCapturedStderr();
        ASSERT_NE(audio, nullptr);
    }
    bool mixerOpen() const { return Mix_QuerySpec(nullptr, nullptr, nullptr) != 0; }

    AudioDriver driver{"dummy"};
    TempDir dir;
    std::unique_ptr<engine::AudioDevice> audio;
    std::string log;
};

TEST_F(DummyDeviceAudio, OneShotsOverlap) {
    ASSERT_TRUE(mixerOpen()) << log;
    for (int i = 0; i < 3; ++i) audio->playOneShot("pop", 0.8f);
    EXPECT_EQ(Mix_Playing(-1), 3);
    // More one-shots than channels: the oldest give way, nothing fails.
    for (int i = 0; i < 40; ++i) audio->playOneShot("pop", 1);
    EXPECT_GE(Mix_Playing(-1), 16);
}

TEST_F(DummyDeviceAudio, AMutedLoopKeepsPlayingSilently) {
    ASSERT_TRUE(mixerOpen()) << log;
    int voice = audio->startLoop("music", 0.5f, true);
    ASSERT_GE(voice, 0);
    // The first loop gets the first reserved channel.
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Volume(0, -1), 64);
    audio->setMuted(voice, true);
    EXPECT_EQ(Mix_Playing(0), 1);
    EXPECT_EQ(Mix_Volume(0, -1), 0);
    audio->setMuted(voice, false);
    EXPECT_EQ(Mix_Volume(0, -1), 64);
    audio->stop(voice);
    EXPECT_EQ(Mix_Playing(0), 0);
    audio->setMuted(voice, true);  // a stopped voice is ignored
    audio->stop(voice);
}

TEST_F(DummyDeviceAudio, OldLoopsMakeRoomAndStaleVoicesAreIgnored) {
    ASSERT_TRUE(mixerOpen()) << log;
    std::vector<int> voices;
    for (int i = 0; i < 6; ++i) voices.push_back(audio->startLoop("music", 1, true));
    for (int v : voices) EXPECT_GE(v, 0);
    EXPECT_EQ(std::set<int>(voices.begin(), voices.end()).size(), voices.size());
    // The first two were pushed out; muting them must not touch the voices now on their channels.
    audio->setMuted(voices[0], true);
    audio->setMuted(voices[1], true);
    for (int ch = 0; ch < 4; ++ch) EXPECT_EQ(Mix_Volume(ch, -1), MIX_MAX_VOLUME) << "channel " << ch;
}

TEST_F(DummyDeviceAudio, ALoopingOggClipIsStreamedNotLoadedWhole) {
    ASSERT_TRUE(mixerOpen()) << log;
    std::filesystem::copy_file(std::string(LODESTAR_SOURCE_RESOURCES) + "/Sounds/click.ogg", dir.path() / "song.ogg");
    int voice = audio->startLoop("song", 0.5f, true);
    ASSERT_GE(voice, 0);
    EXPECT_EQ(Mix_PlayingMusic(), 1);
    EXPECT_EQ(Mix_Playing(-1), 0);  // no channel holds it
    audio->setMuted(voice, true);
    EXPECT_EQ(Mix_VolumeMusic(-1), 0);
    audio->setMuted(voice, false);
    EXPECT_EQ(Mix_VolumeMusic(-1), 64);
    // A second stream takes over; the first voice is gone.
    int second = audio->startLoop("song", 1, true);
    EXPECT_NE(second, voice);
    audio->setMuted(voice, true);
    EXPECT_EQ(Mix_VolumeMusic(-1), MIX_MAX_VOLUME);
    audio->stop(second);
    EXPECT_EQ(Mix_PlayingMusic(), 0);
}

// A window opens the sound device after its first frame: what the game asked for before is heard then.
TEST(LaterAudio, WhatIsAskedBeforeTheDeviceOpensPlaysWhenItDoes) {
    AudioDriver driver("dummy");
    TempDir dir;
    dir.write("pop.wav", toneWav(0.5));
    dir.write("music.wav", toneWav(2.0));
    auto audio = engine::backends::createLaterAudio(dir.path().string());
    ASSERT_NE(audio, nullptr);
    const int music = audio->startLoop("music", 0.5f, true);
    const int gone = audio->startLoop("music", 1, true);
    ASSERT_GE(music, 0);
    audio->setMuted(music, true);
    audio->stop(gone);
    audio->playOneShot("pop", 1);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the device opened before it was asked to";

    engine::backends::openLaterAudio(*audio);
    ASSERT_NE(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Mix_Playing(0), 1);  // the loop that was not stopped, on the first loop channel
    EXPECT_EQ(Mix_Playing(1), 0);
    EXPECT_EQ(Mix_Volume(0, -1), 0);  // still muted
    EXPECT_EQ(Mix_Playing(-1), 2);    // and the one-shot
    audio->setMuted(music, false);
    EXPECT_EQ(Mix_Volume(0, -1), 64);
    audio->stop(music);
    EXPECT_EQ(Mix_Playing(0), 0);
}

TEST_F(DummyDeviceAudio, MissingAndBrokenClipsAreSkippedAndReportedOnce) {
    testing::internal::CaptureStderr();
    for (int i = 0; i < 3; ++i) {
        audio->playOneShot("absent", 1);
        EXPECT_EQ(audio->startLoop("broken", 1, true), -1);
    }
    std::string errors = testing::internal::GetCapturedStderr();
    for (const char* clip : {"\"absent\"", "\"broken\""}) {
        std::size_t first = errors.find(clip);
        EXPECT_NE(first, std::string::npos) << errors;
        EXPECT_EQ(errors.find(clip, first + 1), std::string::npos) << errors;
    }
}

}  // namespace
