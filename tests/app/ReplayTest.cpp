// Recording a session and replaying it: the whole program, headless.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "engine/backends/TempDir.h"
#include "support/Lodestar.h"

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

// A start position with one move: the 5 at (2, 5) swapped down completes 5 5 5 on row 4.
const std::string kBoard = std::string(LODESTAR_TEST_FIXTURES) + "/boards/one_swap_down";

// A session with changing frame times, the swap once the board takes input, and a pause.
constexpr const char* kScript =
    "100 dt 0.025\n160 dt 0.0125\n260 dt 0.02\n320 press-cell 2 5\n326 move-cell 2 4\n330 release-cell 2 4\n"
    "390 back\n";

struct ReplayTest : ::testing::Test {
    backend_tests::TempDir dir;
    std::string p(const char* name) { return dir.file(name); }

    // Records the session headless; returns the recording's path.
    std::string recordSession(const std::string& extra = "") {
        dir.write("board.txt", readFile(kBoard));
        dir.write("in.txt", kScript);
        auto r = lodestar("--headless --frames 400 --seed 21 --map 101 --level 1 --board " + p("board.txt") +
                          " --input " + p("in.txt") + " --data-dir " + p("data") + " --record " + p("rec.txt") + extra);
        EXPECT_EQ(r.status, 0) << r.output;
        return p("rec.txt");
    }
};

TEST_F(ReplayTest, ARecordedSessionReplaysToTheSameStateAtEveryFrame) {
    recordSession(" --dump-state " + p("played.jsonl") + " --dump-every 1");
    std::remove(p("board.txt").c_str());  // the recording carries the start position itself
    auto r = lodestar("--headless --replay " + p("rec.txt") + " --data-dir " + p("data2") + " --dump-state " +
                      p("replayed.jsonl") + " --dump-every 1");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("replayed 400 frames, in step with the recording at all 14 checks"), std::string::npos)
        << r.output;
    const std::string played = readFile(p("played.jsonl")), replayed = readFile(p("replayed.jsonl"));
    EXPECT_EQ(std::count(played.begin(), played.end(), '\n'), 400);
    EXPECT_TRUE(played == replayed);  // not EXPECT_EQ: a mismatch would print megabytes

    // The swap scored, and the recording holds the frame times and the start it was made with.
    std::string last = played.substr(played.rfind('\n', played.size() - 2) + 1);
    EXPECT_GT(nlohmann::json::parse(last)["statics"]["MapLoader.score"].get<std::int64_t>(), 0);
    const std::string rec = readFile(p("rec.txt"));
    for (const char* line : {"\nseed 21\n", "\noption map \"101\"\n", "\noption board \"1 2 3 4 0 1 2\\n4 0",
                             "\n100 dt 0.025\n", "\n160 dt 0.0125\n", "\n400 end\n"})
        EXPECT_NE(rec.find(line), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(p("data2")));  // a replay never touches a settings store
}

// A bot's session replays with its bot: the stronger one, and the player-speed one, whose own draws
// follow from the recorded seed.
TEST_F(ReplayTest, ABotSessionReplaysWithItsBot) {
    for (const char* bot : {"greedy", "player"}) {
        auto r = lodestar(std::string("--headless --autoplay=") + bot + " --level 1 --frames 900 --seed 4 --data-dir " +
                          p("data") + " --record " + p("rec.txt"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(readFile(p("rec.txt")).find(std::string("\noption ") + bot + "\n"), std::string::npos) << bot;
        r = lodestar("--headless --replay " + p("rec.txt") + " --data-dir " + p("data2"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("replayed 900 frames, in step with the recording"), std::string::npos) << r.output;
    }
}

// A recording edited the ways files go wrong: the replay goes as far as it can and says why.
struct Edit {
    const char* name;
    std::function<std::string(std::string)> change;
    int status;
    const char* message;
    int lastFrame;  // of the final dump, -1 when nothing runs
};

struct ReplayEditTest : ReplayTest, ::testing::WithParamInterface<Edit> {};

std::string replaceLine(std::string text, const std::string& pattern, const std::string& with) {
    return std::regex_replace(text, std::regex(pattern), with, std::regex_constants::format_first_only);
}

TEST_P(ReplayEditTest, ReplaysAsFarAsItCan) {
    const Edit& e = GetParam();
    std::string rec = recordSession();
    const std::string edited = e.change(readFile(rec));
    std::ofstream(rec, std::ios::binary) << edited;
    auto r = lodestar("--headless --replay " + rec + " --dump-state " + p("out.json"));
    EXPECT_EQ(r.status, e.status) << r.output;
    EXPECT_NE(r.output.find(e.message), std::string::npos) << r.output;
    if (e.lastFrame < 0) {
        EXPECT_FALSE(std::filesystem::exists(p("out.json")));
    } else {
        auto doc = nlohmann::json::parse(readFile(p("out.json")));
        EXPECT_EQ(doc["frame"], e.lastFrame);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edits, ReplayEditTest,
    ::testing::Values(
        Edit{"CutInTheMiddleOfALine",
             [](std::string t) { return t.substr(0, t.find("326 move ") + 6); }, 0,
             "rec.txt: the recording is cut off in the middle of frame 326 (it has no end line): replaying up to "
             "frame 325, its last whole frame",
             325},
        Edit{"CutAfterALine", [](std::string t) { return t.substr(0, t.find("330 release")); }, 0,
             "the recording is cut off after frame 326", 326},
        Edit{"AnotherVersion",
             [](std::string t) {
                 t = replaceLine(t, "version [^\n]*", "version 0.0.1");
                 return replaceLine(t, "\n390 back\n", "\n390 shake 2\n390 back\n");
             },
             0, "recorded by lodestar 0.0.1, this is lodestar", 389},
        Edit{"AnotherSwap", [](std::string t) { return replaceLine(t, "\n320 press [^\n]*", "\n320 press 10 10"); }, 4,
             "the game left the recording by frame 330", 400},
        Edit{"StartsMidSession", [](std::string t) { return replaceLine(t, "\nscreen", "\ncut 200\nscreen"); }, 2,
             "it starts at frame 200 of its session", -1},
        Edit{"NotARecording", [](std::string t) { return t.substr(t.find("\n1 dt") + 1); }, 2,
             "rec.txt: not a recording", -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
