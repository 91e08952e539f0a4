// Recordings: what the recorder writes reads back as the same frame times, input and start.
#include <gtest/gtest.h>

#include "engine/Recorder.h"
#include "engine/Recording.h"

namespace {

using engine::Engine;
using engine::InputState;
using engine::Recorder;
using engine::Recording;

std::optional<Recording> read(const std::string& text, std::string& error) {
    return Recording::parse(text, "r.txt", "1.0", error);
}

const std::string kHeader = "lodestar-recording 1\nversion 1.0\nseed 5\nscreen 480 800\n";

InputState state(float x, float y, bool pressed, bool released, bool held, bool back = false) {
    InputState in;
    in.pointer = {x, y, 0};
    in.pressed = pressed;
    in.released = released;
    in.held = held;
    in.back = back;
    return in;
}

TEST(RecordingTest, EventLinesGiveTheStepTheSameInput) {
    struct Case {
        const char* name;
        InputState before, now;
    } cases[] = {
        {"press", state(0, 0, false, false, false), state(100.25f, 200.5f, true, false, true)},
        {"drag", state(1, 2, false, false, true), state(1.0000001f, 2, false, false, true)},
        {"release", state(1, 2, false, false, true), state(3, 4, false, true, false)},
        {"click inside one frame", state(1, 2, false, false, false), state(7, 8, true, true, false)},
        {"release then press", state(1, 2, false, false, true), state(-7.75f, 812.125f, true, true, true)},
        {"back while held", state(1, 2, false, false, true), state(1, 2, false, false, true, true)},
        {"nothing", state(1, 2, false, false, false), state(1, 2, false, false, false)},
    };
    for (auto& c : cases) {
        std::string error;
        auto r = read(kHeader + Recorder::eventLines(9, c.before, c.now) + "9 end\n", error);
        ASSERT_TRUE(r) << c.name << ": " << error;
        InputState in = c.before;  // as the previous step left it
        r->apply(9, in, nullptr);
        EXPECT_EQ(in.pointer.x, c.now.pointer.x) << c.name;
        EXPECT_EQ(in.pointer.y, c.now.pointer.y) << c.name;
        EXPECT_EQ(in.pressed, c.now.pressed) << c.name;
        EXPECT_EQ(in.released, c.now.released) << c.name;
        EXPECT_EQ(in.held, c.now.held) << c.name;
        EXPECT_EQ(in.back, c.now.back) << c.name;
    }
}

// Frames 1..n with frame times that change every frame and a press every tenth frame.
void record(Recorder& recorder, Engine& eng, int n) {
    for (int f = 1; f <= n; ++f) {
        InputState in;
        in.pointer = {static_cast<float>(f), 2, 0};
        in.pressed = in.held = f % 10 == 0;
        in.released = f % 10 == 1;
        const float dt = 0.01f + 0.0001f * static_cast<float>(f % 7);
        eng.input = in;
        recorder.beforeStep(eng.frame() + 1, dt, eng.input);
        eng.step(dt);
        recorder.afterStep(eng);
    }
}

TEST(RecordingTest, TheRingKeepsOnlyItsBoundAndSaysWhereItStarts) {
    Engine eng;
    Recorder recorder({"1.0", 77, 480, 800, {{"level", 3}, {"autoplay", nullptr}}}, 100);
    record(recorder, eng, 250);
    EXPECT_EQ(recorder.ringFrames(), 100u);
    EXPECT_EQ(recorder.ringFirstFrame(), 151u);

    std::string error;
    auto r = read(recorder.ringText(eng), error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->firstFrame(), 151u);
    EXPECT_EQ(r->lastFrame(), 250u);
    EXPECT_TRUE(r->ended());
    EXPECT_EQ(r->seed(), 77u);
    ASSERT_EQ(r->options().size(), 2u);
    EXPECT_EQ(r->options()[0].value, 3);
    EXPECT_TRUE(r->options()[1].value.is_null());
    for (int f = 151; f <= 250; ++f)  // every 30 frames, and the last one
        EXPECT_EQ(r->check(f).has_value(), f % 30 == 0 || f == 250) << f;
    for (int f : {151, 199, 250}) EXPECT_EQ(r->frameTime(f, 1), 0.01f + 0.0001f * static_cast<float>(f % 7)) << f;
    InputState in;
    r->apply(160, in, nullptr);
    EXPECT_TRUE(in.pressed);
    EXPECT_EQ(in.pointer.x, 160);
}

TEST(RecordingTest, TheSettingsASessionFirstReadComeBackForItsReplay) {
    Engine eng;
    Recorder recorder({"1.0", 1, 480, 800, {}});
    auto inner = std::make_unique<engine::MemorySettings>();
    inner->setString("music", "OFF # quiet");
    inner->setInt("WORLD", 2);
    inner->setString("written", "old");
    auto store = recorder.watchSettings(std::move(inner));
    EXPECT_EQ(store->getString("music"), "OFF # quiet");
    EXPECT_EQ(store->getInt("WORLD"), 2);
    EXPECT_EQ(store->getString("absent"), std::nullopt);
    store->setString("written", "new");  // written before it is read: the replay writes it too
    EXPECT_EQ(store->getString("written"), "new");
    store->setString("music", "ON");

    std::string error;
    auto r = read(recorder.ringText(eng), error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->settings().size(), 3u);
    auto replayed = r->settingsStore();
    EXPECT_EQ(replayed->getString("music"), "OFF # quiet");
    EXPECT_EQ(replayed->getInt("WORLD"), 2);
    EXPECT_EQ(replayed->getString("absent"), std::nullopt);
    EXPECT_EQ(replayed->getString("written"), std::nullopt);
}

TEST(RecordingTest, CutOffFilesReplayUpToTheirLastWholeFrame) {
    const std::string frames = kHeader + "1 dt 0.02\n30 check 00000000000000ab\n41 press 3 4\n42 move 5 6\n";
    struct Case {
        std::string text;
        std::uint64_t last;
        const char* note;
    } cases[] = {
        {frames + "42 release 5 6\n", 42, "r.txt: the recording is cut off after frame 42 (it has no end line)"},
        {frames + "42 relea", 41, "r.txt: the recording is cut off in the middle of frame 42"},
        {frames + "4", 41, "r.txt: the recording is cut off in the middle of frame 42"},
        {frames + "60 end\n", 60, nullptr},
    };
    for (auto& c : cases) {
        std::string error;
        auto r = read(c.text, error);
        ASSERT_TRUE(r) << error;
        EXPECT_EQ(r->lastFrame(), c.last) << c.text;
        if (c.note) {
            ASSERT_EQ(r->notes().size(), 1u) << c.text;
            EXPECT_EQ(r->notes()[0].rfind(c.note, 0), 0u) << r->notes()[0];
        } else {
            EXPECT_TRUE(r->notes().empty());
        }
    }
}

TEST(RecordingTest, BadLinesAreNamedButAnotherVersionsLinesEndTheReplayThere) {
    struct Bad {
        std::string text;
        const char* message;
    } bad[] = {
        {"10 press 1 2\n", "r.txt: not a recording"},
        {"lodestar-recording 2\n", "r.txt:1: recording format 2"},
        {"lodestar-recording 1\nversion 1.0\n", "r.txt: the recording has no seed line"},
        {"lodestar-recording 1\nversion 1.0\nseed -3\n", "r.txt:3: the seed \"-3\""},
        {kHeader + "setting music ON\n", "r.txt:5: the value of setting \"music\" is not valid JSON"},
        {kHeader + "setting music [1]\n", "r.txt:5: setting \"music\" needs"},
        {kHeader + "option level \"1\n", "r.txt:5: the value of option \"level\""},
        {kHeader + "3 check xyz\n", "r.txt:5: \"check\" needs a fingerprint"},
        {kHeader + "3 wiggle 2\n", "r.txt:5: unknown event \"wiggle\""},
        {kHeader + "3 press 2\n", "r.txt:5: \"press\" needs two numbers"},
        {kHeader + "colour blue\n", "r.txt:5: unknown line \"colour\""},
    };
    for (auto& c : bad) {
        std::string error;
        EXPECT_FALSE(read(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }

    std::string error;
    auto r = Recording::parse(kHeader + "colour blue\n3 press 1 2\n9 wiggle 2\n20 end\n", "r.txt", "2.0", error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->lastFrame(), 8u);
    ASSERT_EQ(r->notes().size(), 3u);
    EXPECT_EQ(r->notes()[0], "r.txt: recorded by lodestar 1.0, this is lodestar 2.0: replaying as far as it can");
    EXPECT_EQ(r->notes()[1], "r.txt:5: unknown line \"colour\": ignored");
    EXPECT_EQ(r->notes()[2], "r.txt: frame 9 holds an event this version does not know: replaying up to frame 8");
}

}  // namespace
