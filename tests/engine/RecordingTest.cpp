// Recordings: what the recorder writes reads back as the same frame times, input and start.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Recorder.h"
#include "engine/Recording.h"
#include "engine/WebRequest.h"
#include "engine/backends/TempDir.h"
#include "support/HeapInUse.h"

namespace {

using engine::Engine;
using engine::InputState;
using engine::Recorder;
using engine::Recording;

// Reads under a fixed file name and version. The name is what the expected messages begin with,
// and the version equals the one in kHeader, so no note about a different version is added.
std::optional<Recording> read(const std::string& text, std::string& error) {
    return Recording::parse(text, "r.txt", "1.0", error);
}

const std::string kHeader = "lodestar-recording 1\nversion 1.0\nseed 5\nscreen 480 800\n";

// An output size of 0 by 0 stands for a state that says nothing about the window's size.
InputState state(float x, float y, bool pressed, bool released, bool held, bool back = false, int outputWidth = 0,
                 int outputHeight = 0) {
    InputState in;
    in.outputWidth = outputWidth;
    in.outputHeight = outputHeight;
    in.pointer = {x, y, 0};
    in.pressed = pressed;
    in.released = released;
    in.held = held;
    in.back = back;
    return in;
}

InputState focusLost(InputState in) {
    in.focusLost = true;
    return in;
}

// Replaces both masks and leaves the pointer and flags alone, so it can wrap any state().
InputState withPresses(InputState in, std::uint32_t keys, std::uint32_t buttons) {
    in.keys = keys;
    in.buttons = buttons;
    return in;
}

TEST(RecordingTest, EventLinesGiveTheStepTheSameInput) {
    // Each case is the input one step left behind and the input of the next. Two cases have
    // pressed and released both set, and held tells them apart: a click inside one frame ends not
    // held, a release followed by a new press ends held.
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
        {"the window left", state(1, 2, false, false, true), focusLost(state(1, 2, false, false, true))},
        {"the window resized during a press",
         state(1, 2, false, false, false, false, 480, 800), state(5, 6, true, false, true, false, 1080, 1920)},
        {"the same size again", state(1, 2, false, false, false, false, 480, 800),
         state(1, 2, false, false, false, false, 480, 800)},
        {"keys", state(1, 2, false, false, false), withPresses(state(1, 2, false, false, false), 0b111111, 0)},
        {"gamepad buttons with a tap", state(1, 2, false, false, false),
         withPresses(state(3, 4, true, false, true), 0, 0b1111111)},
        {"a key and the back key", state(1, 2, false, false, false), withPresses(state(1, 2, false, false, false, true), 0b10000, 0b100000)},
    };
    for (auto& c : cases) {
        std::string error;
        // The event lines describe the change from one state to the other, all in frame 9; the end
        // line makes the recording complete.
        auto r = read(kHeader + Recorder::eventLines(9, c.before, c.now) + "9 end\n", error);
        ASSERT_TRUE(r) << c.name << ": " << error;
        // Replaying has to start from the same earlier state, since what did not change need not
        // be in the lines.
        InputState in = c.before;  // as the previous step left it
        r->apply(9, in, nullptr);
        // Compared exactly: in the "drag" case x goes from 1 to the next float above it, which
        // would come back as 1 if it were written with too few digits.
        EXPECT_EQ(in.pointer.x, c.now.pointer.x) << c.name;
        EXPECT_EQ(in.pointer.y, c.now.pointer.y) << c.name;
        EXPECT_EQ(in.pressed, c.now.pressed) << c.name;
        EXPECT_EQ(in.released, c.now.released) << c.name;
        EXPECT_EQ(in.held, c.now.held) << c.name;
        EXPECT_EQ(in.back, c.now.back) << c.name;
        EXPECT_EQ(in.focusLost, c.now.focusLost) << c.name;
        EXPECT_EQ(in.keys, c.now.keys) << c.name;
        EXPECT_EQ(in.buttons, c.now.buttons) << c.name;
        EXPECT_EQ(in.outputWidth, c.now.outputWidth) << c.name;
        EXPECT_EQ(in.outputHeight, c.now.outputHeight) << c.name;
    }
}

// Frames 1..n with frame times that change every frame and a press every tenth frame.
void record(Recorder& recorder, Engine& eng, int n) {
    // The pointer's x is the frame's number, so an input read back says which frame it came from.
    // Frame 160 presses, 165 has Enter, 166 has Start, and frames ending in 1 release.
    for (int f = 1; f <= n; ++f) {
        InputState in;
        in.pointer = {static_cast<float>(f), 2, 0};
        in.pressed = in.held = f % 10 == 0;
        in.released = f % 10 == 1;
        in.keys = f % 10 == 5 ? bitOf(engine::Key::Enter) : 0;
        in.buttons = f % 10 == 6 ? bitOf(engine::PadButton::Start) : 0;
        // Runs through seven different times: frame 160 gets 0.01 + 0.0001 * 6, as 160 % 7 is 6.
        const float dt = 0.01f + 0.0001f * static_cast<float>(f % 7);
        eng.input = in;
        // The recorder is given the input before the step uses it, under the number the step is
        // about to have, and looks at the engine again once the step is done. The order of the
        // three calls matters.
        recorder.beforeStep(eng.frame() + 1, dt, eng.input);
        eng.step(dt);
        recorder.afterStep(eng);
    }
}

TEST(RecordingTest, TheRingKeepsOnlyItsBoundAndSaysWhereItStarts) {
    Engine eng;
    // The bound is 100 frames. One option has a number and one is null, to see that a null comes
    // back as such and is not dropped.
    Recorder recorder({"1.0", 77, 480, 800, {{"level", 3}, {"autoplay", nullptr}}}, 100);
    record(recorder, eng, 250);
    EXPECT_EQ(recorder.ringFrames(), 100u);
    // Of 250 frames the last 100 remain, and 250 - 100 + 1 = 151.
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
    // Between 151 and 250 that means frames 180, 210, 240 and 250; all others must have no check.
    for (int f = 151; f <= 250; ++f)  // every 30 frames, and the last one
        EXPECT_EQ(r->check(f).has_value(), f % 30 == 0 || f == 250) << f;
    // The same expression as in record(), compared exactly: frame 151 gives 151 % 7 = 4, so
    // 0.0104. No recorded time is near 1, so the second argument coming back would be noticed.
    for (int f : {151, 199, 250}) EXPECT_EQ(r->frameTime(f, 1), 0.01f + 0.0001f * static_cast<float>(f % 7)) << f;
    InputState in;
    // Frame 160 is a multiple of ten, so it has a press, and its x confirms that it is the right
    // frame.
    r->apply(160, in, nullptr);
    EXPECT_TRUE(in.pressed);
    EXPECT_EQ(in.pointer.x, 160);
    in = {};
    r->apply(165, in, nullptr);
    EXPECT_EQ(in.keys, bitOf(engine::Key::Enter)) << "the ring keeps the keys";
    r->apply(166, in, nullptr);
    EXPECT_EQ(in.buttons, bitOf(engine::PadButton::Start)) << "and the gamepad's buttons";
}

TEST(RecordingTest, TheSettingsASessionFirstReadComeBackForItsReplay) {
    Engine eng;
    Recorder recorder({"1.0", 1, 480, 800, {}});
    auto inner = std::make_unique<engine::MemorySettings>();
    // Filled before the recorder wraps the store, so these writes are not part of the session. The
    // spaces and the # in the value must survive being written to the recording.
    inner->setString("music", "OFF # quiet");
    inner->setInt("WORLD", 2);
    inner->setString("written", "old");
    // From here on the session reads and writes through the recorder's store, which takes over the
    // inner one.
    auto store = recorder.watchSettings(std::move(inner));
    EXPECT_EQ(store->getString("music"), "OFF # quiet");
    EXPECT_EQ(store->getInt("WORLD"), 2);
    // A setting that was looked for and not found is recorded too, so that the replay does not
    // find one either.
    EXPECT_EQ(store->getString("absent"), std::nullopt);
    store->setString("written", "new");  // written before it is read: the replay writes it too
    EXPECT_EQ(store->getString("written"), "new");
    // Changed after it was read: the replay still has to start with "OFF # quiet", the value the
    // session saw first.
    store->setString("music", "ON");

    std::string error;
    auto r = read(recorder.ringText(eng), error);
    ASSERT_TRUE(r) << error;
    // These are "music", "WORLD" and "absent". "written" was set before its first read, so its old
    // value had no effect on the session.
    EXPECT_EQ(r->settings().size(), 3u);
    auto replayed = r->settingsStore();
    EXPECT_EQ(replayed->getString("music"), "OFF # quiet");
    EXPECT_EQ(replayed->getInt("WORLD"), 2);
    EXPECT_EQ(replayed->getString("absent"), std::nullopt);
    EXPECT_EQ(replayed->getString("written"), std::nullopt);
}

// A downloader whose answers come a number of frames after the request, as a server's would.
class SlowDownloader : public engine::Downloader {
public:
    // The end of the address picks the kind of answer: an image, an error or a text, so one run
    // covers all three. Nothing is delivered here, only queued.
    void start(std::uint64_t id, const std::string& url, Kind) override {
        Result r;
        r.id = id;
        if (url.ends_with("png")) {
            auto image = std::make_shared<engine::Image>();
            image->width = 3;
            image->height = 2;
            // Four bytes for each of the 3 * 2 pixels make 24.
            image->rgba.assign(24, 0x7f);
            r.image = image;
        } else if (url.ends_with("missing")) {
            r.error = "HTTP 404 # not there";
        } else {
            // The length is given because the text has a NUL in it. Together with the line break,
            // the tab, the backslash and the byte 0xff it tests whether any text can be kept in a
            // recording made of lines.
            r.text = std::string("{\"datas\": [] } # \n\t\\ \xff\0 end ", 27);
        }
        // Due one to four calls of finished() from now, depending on the id, so answers overtake
        // each other: with both asked for at once, id 4 is due at the next call and id 3 three
        // calls later.
        pending_.push_back({calls_ + 1 + id % 4, std::move(r)});
    }
    void cancel(std::uint64_t) override {}
    // The calls are this class's clock: each one moves it on by one and hands over what has become
    // due.
    std::vector<Result> finished() override {
        ++calls_;
        std::vector<Result> out;
        // The test also does the moving: a due result is moved out just before its element is
        // erased, and one that is not yet due is left untouched.
        std::erase_if(pending_, [&](auto& p) {
            if (p.first > calls_) return false;
            out.push_back(std::move(p.second));
            return true;
        });
        return out;
    }

private:
    std::uint64_t calls_ = 0;
    // The number of the call at which an answer is due, and the answer.
    std::vector<std::pair<std::uint64_t, Result>> pending_;
};

class Fetches : public engine::BehaviourT<Fetches> {
public:
    std::vector<std::string> got;  // frame and what came
    // The address is taken by value because the coroutine lives on after the call that started it;
    // a reference could point to a string that is gone by the time the answer arrives.
    engine::Routine fetch(std::string url) {
        engine::WebRequest www = url.ends_with("png") ? engine::WebRequest::GetTexture(url) : engine::WebRequest::Get(url);
        co_await www.SendWebRequest();
        // Frame, error, text and picture size in one string, so that comparing two runs also
        // catches an answer that is right but a frame early or late.
        got.push_back(std::to_string(Engine::current().frame()) + " " + www.error() + "|" + www.text() + "|" +
                      std::to_string(www.texture().width()) + "x" + std::to_string(www.texture().height()));
    }
};

// The recording run and the replay both go through here with the same requests in the same frames.
// The replay passes no recorder.
std::vector<std::string> fetchAll(Engine& eng, Recorder* recorder) {
    auto* f = eng.createObject("f")->AddComponent<Fetches>();
    for (int frame = 1; frame <= 40; ++frame) {
        // Requests start in frames 1, 11, 21 and 31, three at a time, twelve in all. The last ones
        // still have nine frames left, more than the longest delay of SlowDownloader.
        if (frame % 10 == 1)
            for (const char* url : {"http://a.test/doc", "http://a.test/icon.png", "http://a.test/missing"})
                f->StartCoroutine(f->fetch(url));
        if (recorder) recorder->beforeStep(eng.frame() + 1, 0.02f, eng.input);
        eng.step(0.02f);
        if (recorder) recorder->afterStep(eng);
    }
    // Returned as a copy, since the component belongs to the engine and goes away with it.
    return f->got;
}

TEST(RecordingTest, DownloadsReplayWithTheSameAnswersInTheSameFrames) {
    std::vector<std::string> recorded, replayed;
    std::string text;
    {
        // Each engine has its own block, so the first is gone before the replay starts, and only
        // the text of the recording passes from one to the other.
        Engine eng;
        Recorder recorder({"1.0", 1, 480, 800, {}});
        // The recorder sits between the engine and the real downloader and notes the answers as
        // they pass.
        eng.downloads().setDownloader(recorder.watchDownloads(std::make_unique<SlowDownloader>()));
        recorded = fetchAll(eng, &recorder);
        text = recorder.ringText(eng);
    }
    ASSERT_EQ(recorded.size(), 12u);
    std::string error;
    auto r = read(text, error);
    ASSERT_TRUE(r) << error;
    EXPECT_EQ(r->fetchedCount(), 12u);
    {
        Engine eng;
        // The answers now come from the recording alone; SlowDownloader has no part in this run.
        eng.downloads().setDownloader(r->downloader());
        replayed = fetchAll(eng, nullptr);
        // Every request found its recorded answer; one without a match would still be waiting
        // here.
        EXPECT_EQ(eng.downloads().running(), 0u);
    }
    EXPECT_EQ(replayed, recorded);
}

TEST(RecordingTest, CutOffFilesReplayUpToTheirLastWholeFrame) {
    // Frame 42 has a whole line here, and the cases differ in what follows it. After a cut in the
    // middle of a line, frame 42 may lack events, so the replay ends with 41. A lone "4" counts
    // the same way, as it could be the start of another line for frame 42. With an end line the
    // last frame is the one it names, 60, although nothing happens after 42.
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
            // Only the start of the note is compared, so more may be said after it.
            EXPECT_EQ(r->notes()[0].rfind(c.note, 0), 0u) << r->notes()[0];
        } else {
            EXPECT_TRUE(r->notes().empty());
        }
    }
}

// A recording of hours is read in the memory of a frame: once through to check it, then frame by
// frame as the replay reaches each.
TEST(RecordingTest, ALongRecordingIsReadInTheMemoryOfOneFrame) {
    // Without a figure for the heap the test could only pass without having measured anything, so
    // it is skipped.
    if (!lodestar_tests::heapInUse()) GTEST_SKIP() << "the allocator does not say what it holds";
    backend_tests::TempDir dir;
    constexpr int kFrames = 400000;  // nearly two hours at 60 frames a second, 11 MB
    {
        // In a block of its own, so that the file is flushed and closed before it is loaded.
        std::ofstream out(dir.file("long.txt"));
        out << kHeader;
        for (int f = 1; f <= kFrames; ++f) {
            // The sum is worked out before the output, so frame 1 gets "0.017", frame 2 "0.018"
            // and frame 3 "0.016".
            out << f << " dt 0.0" << 16 + f % 3 << "\n" << f << " move " << f % 480 << " " << f % 800 << "\n";
            // The fingerprint is the frame's number in hexadecimal: frame 30 has "1e". Going back
            // to decimal matters, because the setting sticks to the stream and would change the
            // frame numbers that follow.
            if (f % 30 == 0) out << f << " check " << std::hex << f << std::dec << "\n";
        }
        out << kFrames << " end\n";
    }
    // Measured after the file has been written, so that the writing does not count.
    const std::size_t before = *lodestar_tests::heapInUse();
    std::string error;
    auto r = Recording::load(dir.file("long.txt"), "1.0", error);
    ASSERT_TRUE(r) << error;
    // One MiB more is allowed, less than a tenth of the file, so holding the whole recording in
    // memory would fail.
    EXPECT_LT(*lodestar_tests::heapInUse(), before + (1 << 20)) << "held after reading it through";
    EXPECT_EQ(r->lastFrame(), static_cast<std::uint64_t>(kFrames));
    InputState in;
    // Goes through the frames in order, as a replay does, with one input that carries over from
    // each frame to the next.
    for (int f = 1; f <= kFrames; ++f) {
        ASSERT_EQ(r->frameTime(f, 1), f % 3 == 0 ? 0.016f : f % 3 == 1 ? 0.017f : 0.018f) << f;
        r->apply(f, in, nullptr);
        ASSERT_EQ(in.pointer.x, static_cast<float>(f % 480)) << f;
        ASSERT_EQ(r->check(f).has_value(), f % 30 == 0) << f;
    }
    // Frame 199980, whose fingerprint was written as its own number. The loop has already passed
    // it, so the reader has to go back for it.
    EXPECT_EQ(r->check(6666 * 30), std::uint64_t(6666 * 30)) << "an earlier frame reads the file again";
    EXPECT_LT(*lodestar_tests::heapInUse(), before + (1 << 20)) << "held after replaying it";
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
        // Sizes are held to the bounds of --window-size, whatever the file says.
        {"lodestar-recording 1\nversion 1.0\nseed 5\nscreen 100000 100000\n",
         "r.txt:4: \"screen\" needs a width and a height in pixels (16 to 8192 pixels a side)"},
        {"lodestar-recording 1\nversion 1.0\nseed 5\nscreen 480 0\n", "r.txt:4: \"screen\" needs"},
        {kHeader + "900 screen 16384 16384\n", "r.txt:5: \"screen\" needs a width and a height in pixels"},
        // It is read frame by frame, so frames go in order and none holds more than a session records.
        {kHeader + "30 check 00000000000000ab\n3 press 1 2\n",
         "r.txt:6: frame 3 comes after frame 30 (the lines go in frame order)"},
        {kHeader + [] {
             std::string lines;
             for (int i = 0; i < 65; ++i) lines += "7 move 1 2\n";
             return lines;
         }(),
         "r.txt:69: frame 7 has more than 64 events"},
        {kHeader + "1 fetched 1 text " + std::string(5 << 20, 'x') + "\n", "r.txt:5: the line is longer than"},
        {kHeader + "setting DATA \"" + std::string(10 << 20, 'x') + "\"\n",
         "r.txt:5: the line is longer than"},
    };
    for (auto& c : bad) {
        std::string error;
        // The version is the reader's own, so a line it does not know is an error and not
        // something from another version to be passed over.
        EXPECT_FALSE(read(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
    }

    std::string error;
    // The reader now calls itself 2.0, while the header says 1.0. The unknown line is then
    // skipped, and the unknown event in frame 9 ends the replay without making the file
    // unreadable.
    auto r = Recording::parse(kHeader + "colour blue\n3 press 1 2\n9 wiggle 2\n20 end\n", "r.txt", "2.0", error);
    ASSERT_TRUE(r) << error;
    // Frame 8 and not 3, the last frame with an event it knows: the frames in between are whole,
    // they just have no events. The end line at 20 no longer counts.
    EXPECT_EQ(r->lastFrame(), 8u);
    // One note for the version, one for the line that was skipped and one for the early end, in
    // that order.
    ASSERT_EQ(r->notes().size(), 3u);
    EXPECT_EQ(r->notes()[0], "r.txt: recorded by lodestar 1.0, this is lodestar 2.0: replaying as far as it can");
    EXPECT_EQ(r->notes()[1], "r.txt:5: unknown line \"colour\": ignored");
    EXPECT_EQ(r->notes()[2], "r.txt: frame 9 holds an event this version does not know: replaying up to frame 8");
}

}  // namespace
