/*
 * Tests the game's sound device against SDL's dummy driver, so no sound hardware is needed.
 * AudioDriver picks the driver through the environment, the tests write small WAV tones or copy
 * bundled clips into a folder, and a device opened on that folder is driven through the public
 * audio interface. What happened inside is read back with mixerState, which tells the gain on each
 * loop slot, the one-shots playing and the state of the stream. The HeldMixer tests go further and
 * pull the mixed samples out themselves to compare them with expected ones. The driver has to be
 * chosen before a device is opened.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>

#include "TempDir.h"
#include "engine/backends/Backends.h"
#include "engine/backends/WaveStream.h"
#include "engine/backends/sdl/SdlAudio.h"

namespace {

using backend_tests::TempDir;
using engine::backends::createAudio;
using engine::backends::createSilentAudio;
using engine::backends::sdl::mixerState;

// A short mono 16-bit WAV tone at the mixing rate, written byte by byte.
std::int16_t toneSample(int i, int amplitude) {
    // The phase advances 0.06 radians a frame, so one wave takes about 105 frames. The cast cuts
    // towards zero, so the samples never exceed the amplitude.
    return static_cast<std::int16_t>(amplitude * std::sin(i * 0.06));
}
std::string toneWav(double seconds, int amplitude = 8000) {
    const int rate = engine::backends::sdl::kMixRate;
    const int samples = static_cast<int>(rate * seconds);
    // The bytes are put out lowest first, as RIFF wants them, whatever the byte order of the
    // machine. The value 16 becomes 10 00 00 00 in hex.
    auto u32 = [](std::uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](std::uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string data;
    for (int i = 0; i < samples; ++i)
        data += u16(static_cast<std::uint16_t>(toneSample(i, amplitude)));
    // The RIFF size leaves out its own 8 bytes: 4 for "WAVE", 24 for the fmt chunk and 8 for the
    // data chunk's header make the 36 added to the samples. One mono 16-bit frame is 2 bytes,
    // hence the rate times 2 and the block size of 2.
    return "RIFF" + u32(36 + static_cast<std::uint32_t>(data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(1) +
           u32(rate) + u32(rate * 2) + u16(2) + u16(16) + "data" + u32(static_cast<std::uint32_t>(data.size())) + data;
}

// Sets SDL's driver variable for as long as the object lives. It must be made before the device it
// is meant for and outlive it, so the fixtures declare it ahead of their device.
class AudioDriver {
public:
    explicit AudioDriver(const char* name) {
        if (const char* old = std::getenv("SDL_AUDIODRIVER")) old_ = old;
        setenv("SDL_AUDIODRIVER", name, 1);
    }
    ~AudioDriver() {
        // An empty old_ means there was nothing to put back, so a variable that was set but empty
        // ends up unset.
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
    // Numbers go into a set, so a repeated one would leave fewer than five.
    for (int i = 0; i < 5; ++i) voices.insert(audio->startLoop("music", 0.5f, true));
    EXPECT_EQ(voices.size(), 5u);
    EXPECT_GE(*voices.begin(), 0);
    audio->setMuted(*voices.begin(), true);
    audio->stop(*voices.begin());
    // A number that was never handed out has to be harmless.
    audio->stop(12345);
}

TEST(MixerAudio, WithoutASoundDeviceFallsBackToSilence) {
    AudioDriver driver("no-such-sound-driver");
    // The capture starts before the device is created because the notice is written during that
    // call.
    testing::internal::CaptureStderr();
    auto audio = createAudio("/nonexistent");
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(audio, nullptr);
    EXPECT_NE(log.find("[info]"), std::string::npos) << log;
    EXPECT_GE(audio->startLoop("music", 1, true), 0);  // the silent device still numbers voices
    audio->playOneShot("pop", 1);
}

// Gives each test a device opened on a folder with two good clips and one that cannot be decoded.
class DummyDeviceAudio : public testing::Test {
protected:
    void SetUp() override {
        dir.write("pop.wav", toneWav(0.5));
        dir.write("music.wav", toneWav(2.0));
        dir.write("broken.ogg", "not a sound");
        testing::internal::CaptureStderr();
        audio = createAudio(dir.path().string());
        // The log is kept to explain a failure: tests print it when the mixer did not open.
        log = testing::internal::GetCapturedStderr();
        ASSERT_NE(audio, nullptr);
    }
    bool mixerOpen() const { return mixerState(*audio).open; }

    // Members are destroyed in reverse order: the device goes first, then the folder it reads
    // from, and the driver variable is restored last.
    AudioDriver driver{"dummy"};
    TempDir dir;
    std::unique_ptr<engine::AudioDevice> audio;
    std::string log;
};

TEST_F(DummyDeviceAudio, OneShotsOverlap) {
    ASSERT_TRUE(mixerOpen()) << log;
    for (int i = 0; i < 3; ++i) audio->playOneShot("pop", 0.8f);
    EXPECT_EQ(mixerState(*audio).shots, 3);
    // More one-shots than slots: the oldest give way, nothing fails.
    for (int i = 0; i < 40; ++i) audio->playOneShot("pop", 1);
    // 43 one-shots have been asked for by now, and 16 is as many as play at once.
    EXPECT_EQ(mixerState(*audio).shots, 16);
}

TEST_F(DummyDeviceAudio, AMutedLoopKeepsPlayingSilently) {
    ASSERT_TRUE(mixerOpen()) << log;
    int voice = audio->startLoop("music", 0.5f, true);
    ASSERT_GE(voice, 0);
    // The first loop gets the first loop slot.
    EXPECT_EQ(mixerState(*audio).loopGains, (std::vector<float>{0.5f, -1, -1, -1}));
    audio->setMuted(voice, true);
    EXPECT_EQ(mixerState(*audio).loopGains[0], 0);  // still on its slot, silent
    audio->setMuted(voice, false);
    EXPECT_EQ(mixerState(*audio).loopGains[0], 0.5f);
    // Stopping frees the slot, which then reads -1; a muted loop reads 0 and still holds its slot.
    audio->stop(voice);
    EXPECT_EQ(mixerState(*audio).loopGains[0], -1);
    audio->setMuted(voice, true);  // a stopped voice is ignored
    audio->stop(voice);
}

TEST_F(DummyDeviceAudio, OldLoopsMakeRoomAndStaleVoicesAreIgnored) {
    ASSERT_TRUE(mixerOpen()) << log;
    std::vector<int> voices;
    // There are four loop slots, so the fifth and sixth loops take those of the first two.
    for (int i = 0; i < 6; ++i) voices.push_back(audio->startLoop("music", 1, true));
    for (int v : voices) EXPECT_GE(v, 0);
    // Voice numbers stay distinct although slots are reused, which is how a stale number can be
    // told from the current one.
    EXPECT_EQ(std::set<int>(voices.begin(), voices.end()).size(), voices.size());
    // The first two were pushed out; muting them must not touch the voices now on their slots.
    audio->setMuted(voices[0], true);
    audio->setMuted(voices[1], true);
    // Had a stale number reached its old slot, a gain here would be 0.
    EXPECT_EQ(mixerState(*audio).loopGains, (std::vector<float>{1, 1, 1, 1}));
}

TEST_F(DummyDeviceAudio, ALoopingOggClipIsStreamedNotLoadedWhole) {
    ASSERT_TRUE(mixerOpen()) << log;
    std::filesystem::copy_file(std::string(LODESTAR_SOURCE_RESOURCES) + "/Sounds/click.ogg", dir.path() / "song.ogg");
    int voice = audio->startLoop("song", 0.5f, true);
    ASSERT_GE(voice, 0);
    // This is a copy of the state at this moment; later checks call mixerState again to see
    // changes.
    auto state = mixerState(*audio);
    EXPECT_TRUE(state.streaming);
    EXPECT_EQ(state.loopGains, (std::vector<float>{-1, -1, -1, -1}));  // no slot holds it
    audio->setMuted(voice, true);
    EXPECT_EQ(mixerState(*audio).streamGain, 0);
    audio->setMuted(voice, false);
    EXPECT_EQ(mixerState(*audio).streamGain, 0.5f);
    // A second stream takes over; the first voice is gone.
    int second = audio->startLoop("song", 1, true);
    EXPECT_NE(second, voice);
    audio->setMuted(voice, true);
    // The new stream keeps its own volume, so muting the replaced voice did not reach it.
    EXPECT_EQ(mixerState(*audio).streamGain, 1);
    audio->stop(second);
    EXPECT_FALSE(mixerState(*audio).streaming);
}

// While the player is away the device stands still (the music keeps its place) and effects asked
// for are dropped; a device opened later while they are away starts out still.
TEST_F(DummyDeviceAudio, WhileThePlayerIsAwayTheDeviceStandsAndEffectsAreDropped) {
    ASSERT_TRUE(mixerOpen()) << log;
    ASSERT_TRUE(mixerState(*audio).playing);
    ASSERT_GE(audio->startLoop("music", 0.5f, true), 0);
    audio->setSuspended(true);
    audio->playOneShot("pop", 1);
    auto state = mixerState(*audio);
    EXPECT_FALSE(state.playing);
    EXPECT_EQ(state.shots, 0);
    EXPECT_EQ(state.loopGains[0], 0.5f);
    audio->setSuspended(false);
    audio->playOneShot("pop", 1);
    EXPECT_TRUE(mixerState(*audio).playing);
    // One and not two: the effect asked for while suspended was dropped, not put off until the
    // device resumed.
    EXPECT_EQ(mixerState(*audio).shots, 1);

    // The fixture's device is closed before another one is opened.
    audio.reset();
    auto later = engine::backends::createLaterAudio(dir.path().string());
    later->setSuspended(true);
    later->playOneShot("pop", 1);
    engine::backends::openLaterAudio(*later);
    EXPECT_FALSE(mixerState(*later).playing);
    // Unlike the shots held back in the LaterAudio test, this one is lost, because the player was
    // already away when it was asked for.
    EXPECT_EQ(mixerState(*later).shots, 0);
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
    // Stopped again before the device opens, so it must not take up a slot when it does.
    const int gone = audio->startLoop("music", 1, true);
    ASSERT_GE(music, 0);
    audio->setMuted(music, true);
    audio->stop(gone);
    audio->playOneShot("pop", 1);
    EXPECT_FALSE(mixerState(*audio).open) << "the device opened before it was asked to";

    engine::backends::openLaterAudio(*audio);
    auto state = mixerState(*audio);
    ASSERT_TRUE(state.open);
    // The loop that was not stopped, on the first loop slot and still muted, and the one-shot.
    EXPECT_EQ(state.loopGains, (std::vector<float>{0, -1, -1, -1}));
    EXPECT_EQ(state.shots, 1);
    // The number handed out before opening still steers the loop, and unmuting brings back the 0.5
    // it was started with.
    audio->setMuted(music, false);
    EXPECT_EQ(mixerState(*audio).loopGains[0], 0.5f);
    audio->stop(music);
    EXPECT_EQ(mixerState(*audio).loopGains[0], -1);
}

TEST_F(DummyDeviceAudio, MissingAndBrokenClipsAreSkippedAndReportedOnce) {
    testing::internal::CaptureStderr();
    // Asking three times shows that a failure is remembered: each clip's quoted name may occur in
    // the log only once.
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

// A mixer that mixes only when the test asks, so that every sample it plays can be looked at.
class HeldMixer : public testing::Test {
protected:
    void SetUp() override {
        audio = engine::backends::sdl::openMixer(sounds, true);
        ASSERT_NE(audio, nullptr);
    }
    // Returns the next frames as interleaved left and right samples, so 2 values a frame. They are
    // fetched in pieces of at most 4096 frames: 10000 become 4096, 4096 and 1808. Playback moves
    // on with each call, so the result of one call continues the one before.
    std::vector<std::int16_t> mix(int frames) {
        std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
        for (int at = 0; at < frames; at += 4096)
            engine::backends::sdl::mixFrames(*audio, out.data() + at * 2, std::min(4096, frames - at));
        return out;
    }

    AudioDriver driver{"dummy"};
    std::string sounds = std::string(LODESTAR_SOURCE_RESOURCES) + "/Sounds";
    std::unique_ptr<engine::AudioDevice> audio;
};

TEST_F(HeldMixer, OneShotsAreMixedAtTheirVolumeOnBothSidesAndClippedWhenTheyPileUp) {
    TempDir dir;
    dir.write("soft.wav", toneWav(0.1, 8000));
    dir.write("loud.wav", toneWav(0.1, 30000));
    audio.reset();  // one device at a time
    audio = engine::backends::sdl::openMixer(dir.path().string(), true);
    ASSERT_NE(audio, nullptr);
    // The gain is volume times copies, as all copies start on the same frame and add up: three at
    // 0.25 give 0.75.
    struct Case {
        const char* clip;
        float volume;
        int copies, amplitude;
        float gain;
    } cases[] = {{"soft", 1, 1, 8000, 1}, {"soft", 0.5f, 1, 8000, 0.5f}, {"soft", 0.25f, 3, 8000, 0.75f},
                 {"loud", 1, 2, 30000, 2}, {"soft", 0, 1, 8000, 0}};
    for (const Case& c : cases) {
        for (int i = 0; i < c.copies; ++i) audio->playOneShot(c.clip, c.volume);
        const auto out = mix(2205);
        for (int i = 0; i < 2205; i += 7) {
            // Two loud tones near their peak of 30000 would sum to about 60000, which is held at
            // 32767.
            const long want = std::clamp(std::lround(toneSample(i, c.amplitude) * c.gain), -32768L, 32767L);
            ASSERT_NEAR(out[2 * i], want, 1) << c.clip << " x" << c.copies << " at " << c.volume << ", frame " << i;
            ASSERT_EQ(out[2 * i], out[2 * i + 1]);
        }
        // The next case needs a mixer with nothing left over, or the old tones would add to its
        // samples.
        mix(22050);  // until they are over
        EXPECT_EQ(mixerState(*audio).shots, 0);
    }
}

// The music streams from its ADPCM copy where there is one, else from the Ogg; both loop alike.
TEST_F(HeldMixer, TheMusicLoopsWithoutASeamAndAMutedStreamKeepsItsPlace) {
    // A folder without the WAV copy forces the music to come from the Ogg.
    TempDir oggOnly;
    std::filesystem::copy_file(sounds + "/music.ogg", oggOnly.path() / "music.ogg");
    for (const std::string& folder : {sounds, oggOnly.path().string()}) {
        SCOPED_TRACE(folder);
        audio.reset();
        audio = engine::backends::sdl::openMixer(folder, true);
        ASSERT_NE(audio, nullptr);
        int voice = audio->startLoop("music", 1, true);
        ASSERT_GE(voice, 0);
        // Once round the loop and on: the second round starts exactly as the first did.
        const int length = static_cast<int>(std::lround(45.714 * engine::backends::sdl::kMixRate));
        // One round plus 44100 frames leaves enough of the second round to compare at every offset
        // tried below.
        const auto rounds = mix(length + 44100);
        const int loop = [&] {
            // The length in seconds is rounded, so the true loop point is searched for within 50
            // frames either side. Each try compares 44100 samples, which is 22050 stereo frames.
            for (int n = length - 50; n <= length + 50; ++n)
                if (std::equal(rounds.begin(), rounds.begin() + 44100, rounds.begin() + n * 2)) return n;
            return -1;
        }();
        ASSERT_GT(loop, 0) << "the second round does not start as the first";
        // Silence would match itself at any offset, so the loop found above means nothing unless
        // some samples are not zero.
        EXPECT_NE(std::count(rounds.begin(), rounds.begin() + 44100, 0), 44100) << "the music is silent";

        // Muted, it is silent but goes on: heard again, it is where it would have been.
        audio->stop(voice);
        // A fresh start plays from the beginning, so positions can be counted from the start of
        // rounds.
        voice = audio->startLoop("music", 1, true);
        mix(1000);
        audio->setMuted(voice, true);
        const auto muted = mix(30000);
        EXPECT_EQ(std::count(muted.begin(), muted.end(), 0), 60000);
        audio->setMuted(voice, false);
        const auto back = mix(2000);
        // 1000 frames heard and 30000 muted put the stream at frame 31000, or sample 62000 with
        // two samples a frame.
        EXPECT_TRUE(std::equal(back.begin(), back.end(), rounds.begin() + 31000 * 2));
    }
}

TEST_F(HeldMixer, TheMusicStreamsFromItsAdpcmCopyAndFromTheOggWhenThatCopyIsBroken) {
    TempDir dir;
    std::filesystem::copy_file(sounds + "/music.ogg", dir.path() / "music.ogg");
    std::filesystem::copy_file(sounds + "/music.wav", dir.path() / "music.wav");
    std::string error;
    auto wave = engine::backends::WaveStream::open(sounds + "/music.wav", error);
    ASSERT_NE(wave, nullptr) << error;
    std::vector<std::int16_t> adpcm(20000);
    // The count is in frames: 10000 of them fill the 20000 samples.
    ASSERT_EQ(wave->read(adpcm.data(), 10000), 10000);
    for (bool broken : {false, true}) {
        // Four bytes are too few for a WAV header, so the copy is there but cannot be opened.
        if (broken) dir.write("music.wav", "RIFF");
        audio.reset();
        audio = engine::backends::sdl::openMixer(dir.path().string(), true);
        ASSERT_NE(audio, nullptr);
        // The fallback is reported while the loop starts, so only that call is captured.
        testing::internal::CaptureStderr();
        ASSERT_GE(audio->startLoop("music", 1, true), 0);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(mixerState(*audio).streaming);
        // At volume 1 the mixer passes the decoded samples through unchanged, so equality shows
        // that the ADPCM copy is playing. The Ogg decodes to slightly different samples, which
        // gives it away as the source in the second pass.
        EXPECT_EQ(mix(10000) == adpcm, !broken);
        if (broken)
            EXPECT_NE(log.find(dir.file("music.wav") + ": not a WAV file; clip \"music\" plays from "), std::string::npos) << log;
        else
            EXPECT_EQ(log, "");
    }
}

}  // namespace
