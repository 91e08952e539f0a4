// The program as a whole, run headless the way tests, tools and bug reports run it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "support/Lodestar.h"
#include "support/PlayDriver.h"

namespace fs = std::filesystem;

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

// Runs the whole program with a command line, then judges it by its exit status, its output and
// the files it wrote. The fixture gives each test a folder for input scripts, saves, state dumps
// and screenshots, and removes it afterwards. Runs that are given the same data folder see each
// other's saves, which the test of a won level relies on and the test of repeatable runs avoids.
// The exit status is checked before a dump is parsed, so a failed run shows its output instead of
// a parse error.
struct HeadlessRunTest : ::testing::Test {
    // The process id keeps test programs running at the same time out of each other's folder;
    // tests within one process take turns with the same path.
    fs::path dir = fs::temp_directory_path() / ("lodestar-headless-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const char* name) { return (dir / name).string(); }
};

TEST_F(HeadlessRunTest, DumpsTheDocumentedFieldsAndDrawsAScreenshot) {
    auto r = lodestar("--headless --frames 60 --seed 3 --data-dir " + p("data") + " --dump-state " + p("out.json") +
                      " --screenshot " + p("out.png"));
    ASSERT_EQ(r.status, 0) << r.output;
    auto doc = nlohmann::json::parse(readFile(dir / "out.json"));
    for (auto key : {"frame", "gameTime", "timeScale", "scene", "screen", "statics", "objects", "sounds"})
        EXPECT_TRUE(doc.contains(key)) << key;
    EXPECT_EQ(doc["frame"], 60);
    EXPECT_EQ(doc["scene"], "Loading") << "with no scene, level or classic asked for, the game starts at the splash";
    EXPECT_EQ(doc["screen"], nlohmann::json::array({480, 800}));
    // The assertion ends the test at the first missing field, where an expectation would repeat
    // the failure for each object.
    for (auto& o : doc["objects"])
        for (auto key : {"id", "parent", "name", "path", "active", "pos", "scale", "world", "sprite", "spriteEnabled",
                         "collider", "animator", "text", "fields"})
            ASSERT_TRUE(o.contains(key)) << key;
    EXPECT_TRUE(fs::exists(dir / "out.png"));
    EXPECT_GT(fs::file_size(dir / "out.png"), 1000u);
}

// The PNG's size, from its header.
std::pair<int, int> pngSize(const fs::path& png) {
    const std::string bytes = readFile(png);
    // PNG numbers are big-endian. The casts matter where char is signed: 1920 is stored as 00 00
    // 07 80, and 0x80 would otherwise count as -128 instead of 128.
    auto be = [&](std::size_t at) {
        return (static_cast<unsigned char>(bytes[at]) << 24) | (static_cast<unsigned char>(bytes[at + 1]) << 16) |
               (static_cast<unsigned char>(bytes[at + 2]) << 8) | static_cast<unsigned char>(bytes[at + 3]);
    };
    // The length is tested before either number is read, so a cut-off file gives 0 x 0 and fails
    // the comparison instead of reading past the end.
    return bytes.size() > 24 ? std::make_pair(be(16), be(20)) : std::make_pair(0, 0);
}

TEST_F(HeadlessRunTest, WindowSizeSetsTheScreenAndTheScreenshot) {
    struct Case {
        const char* size;
        // The screen and the picture differ only in the last case: 1920x1080 is wider than 3:4, so
        // the screen is 1080 * 3 / 4 = 810 wide, while the PNG keeps the full window.
        int screenW, screenH, pngW, pngH;
    };
    // Portrait shapes from 4:3 to 21:9 are the screen; anything else shows the nearest in the middle.
    for (const Case c : {Case{"1080x1920", 1080, 1920, 1080, 1920}, Case{"768x1024", 768, 1024, 768, 1024},
                         Case{"1920x1080", 810, 1080, 1920, 1080}}) {
        SCOPED_TRACE(c.size);
        auto r = lodestar(std::string("--headless --frames 5 --scene MapSelect --window-size ") + c.size +
                          " --data-dir " + p("data") + " --dump-state " + p("out.json") + " --screenshot " + p("out.png"));
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_EQ(nlohmann::json::parse(readFile(dir / "out.json"))["screen"],
                  nlohmann::json::array({c.screenW, c.screenH}));
        EXPECT_EQ(pngSize(dir / "out.png"), std::make_pair(c.pngW, c.pngH));
    }
}

TEST_F(HeadlessRunTest, SameSeedAndScriptGiveTheSameStateTwice) {
    // The stream is a temporary, closed at the end of the statement, so the script is complete on
    // disk before the program reads it.
    std::ofstream(p("in.txt")) << "200 press 200 500\n205 move 260 500\n210 release 260 500\n400 back\n";
    std::string common = " --headless --frames 420 --seed 11 --map 101 --input " + p("in.txt") + " --data-dir ";
    // Each run has a data folder of its own; with a shared one the second would start from what
    // the first had saved.
    auto a = lodestar(common + p("d1") + " --dump-state " + p("a.json") + " --dump-every 60");
    auto b = lodestar(common + p("d2") + " --dump-state " + p("b.json") + " --dump-every 60");
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    std::string da = readFile(dir / "a.json"), db = readFile(dir / "b.json");
    // Two empty dumps would also be equal, so the comparison below needs this.
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db);
    std::istringstream lines(da);
    std::string line;
    int count = 0;
    // The dump holds one JSON document per line, for frames 60, 120 and so on to 420: 420 / 60 = 7
    // lines.
    while (std::getline(lines, line)) {
        auto doc = nlohmann::json::parse(line);
        EXPECT_EQ(doc["frame"], 60 * ++count);
    }
    EXPECT_EQ(count, 7);
}

// A bad option value, a bad script and an unknown scene share exit status 2, and the message must
// name the culprit.
TEST_F(HeadlessRunTest, BadArgumentsAndBadScriptsExitWithAMessage) {
    auto r = lodestar("--frames nope");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--frames"), std::string::npos);
    // The press lacks its second coordinate; the message must give the file and the line,
    // bad.txt:1.
    std::ofstream(p("bad.txt")) << "12 press 1\n";
    r = lodestar("--headless --frames 5 --input " + p("bad.txt"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("bad.txt:1"), std::string::npos) << r.output;
    r = lodestar("--headless --frames 5 --scene Nowhere");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("Nowhere"), std::string::npos);
}

// A level won by the bot is saved: the next run with the same saves finds the next level open
// and the won level's best score and stars.
TEST_F(HeadlessRunTest, AWonLevelIsThereForTheNextRun) {
    const std::string saves = " --data-dir " + p("saves");
    // The bot swaps at a player's pace and wins level 1 with seed 1 after about 115 s.
    auto won = lodestar("--headless --autoplay --level 1 --seed 1 --frames 7800 --dump-state " + p("won.json") + saves);
    ASSERT_EQ(won.status, 0) << won.output;
    auto play = nlohmann::json::parse(readFile(dir / "won.json"));
    // Everything below depends on this win, so a change to the bot, the level or the use of the
    // seed may show up here first.
    ASSERT_TRUE(play["statics"]["Menu.IsWin"].get<bool>()) << "the bot wins level 1 with seed 1";
    // Stays -1 when the dump has no WinUI, so the check after the loop also catches a missing win
    // screen.
    std::int64_t final = -1;
    for (auto& o : play["objects"])
        if (o["name"] == "WinUI") final = o["fields"]["score"];
    ASSERT_GT(final, 0);

    // A new process, so what it knows of the win can come only from the saves folder.
    auto worlds = lodestar("--headless --scene WorldSelect --frames 2 --dump-state " + p("worlds.json") + saves);
    ASSERT_EQ(worlds.status, 0) << worlds.output;
    auto list = nlohmann::json::parse(readFile(dir / "worlds.json"))["statics"];
    // The lists count from 0: entry 1 is level 2, now open, entry 2 is level 3, still closed, and
    // entry 0 of the stars is level 1.
    EXPECT_EQ(list["DataLoader.DataPlayer.UnLocked"][1], 1) << "level 2 is open";
    EXPECT_EQ(list["DataLoader.DataPlayer.UnLocked"][2], 0);
    EXPECT_GE(list["DataLoader.DataPlayer.Stars"][0], 1);

    auto again = lodestar("--headless --level 1 --frames 2 --dump-state " + p("again.json") + saves);
    ASSERT_EQ(again.status, 0) << again.output;
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "again.json"))["statics"]["MapLoader.MapPlayer.HightScore"], final);
}

// The pause screen from an input script: the pause button, then one of the screen's buttons.
TEST_F(HeadlessRunTest, ThePauseScreensButtonsFromAnInputScript) {
    struct Case {
        const char* button;
        int x;  // screen pixels of the button on the 480 x 800 layout
    };
    // The runs differ only in the x of the second tap; the seed, the level and the frames of the
    // taps stay the same.
    for (const Case& c : {Case{"menu", 128}, Case{"resume", 240}, Case{"restart", 352}}) {
        SCOPED_TRACE(c.button);
        std::ofstream(p("pause.txt")) << "360 press 436 90\n361 release 436 90\n"  // the pause button
                                      << "400 press " << c.x << " 552\n401 release " << c.x << " 552\n";
        auto r = lodestar("--headless --level 1 --seed 2 --frames 420 --input " + p("pause.txt") + " --data-dir " +
                          p("pause") + " --dump-state " + p("pause.json"));
        ASSERT_EQ(r.status, 0) << r.output;
        auto doc = nlohmann::json::parse(readFile(dir / "pause.json"));
        // Whichever button closes the pause screen, time must run at normal speed again.
        EXPECT_EQ(doc["timeScale"], 1);
        const std::string button = c.button;
        if (button == "menu") {
            EXPECT_EQ(doc["scene"], "MapSelect");
            // The menu button leaves the play, so the checks of the play scene below do not apply.
            continue;
        }
        EXPECT_EQ(doc["scene"], "PlayScene");
        EXPECT_FALSE(doc["statics"]["Touch.isPause"].get<bool>());
        if (button == "restart") {
            // The clock counts down from 200. A restart shows it full, while a resumed play has
            // already used some of it before the pause.
            EXPECT_EQ(doc["statics"]["MapLoader.time"], 200) << "a new play, its clock not started yet";
        } else {
            EXPECT_LT(doc["statics"]["MapLoader.time"].get<float>(), 200);
            for (auto& o : doc["objects"])
                if (o["name"] == "PauseUI") {
                    EXPECT_FALSE(o["active"].get<bool>());
                }
        }
    }
}

TEST_F(HeadlessRunTest, HelpAndVersion) {
    auto r = lodestar("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--dump-state"), std::string::npos);
    r = lodestar("--version");
    EXPECT_EQ(r.status, 0);
    // Searching backwards from position 0 can match only there, so this tests that the output
    // starts with the name.
    EXPECT_EQ(r.output.rfind("lodestar ", 0), 0u);
}

}  // namespace

// The level checker's runs: --until-end stops in the frame the play is won, well before the cap.
TEST_F(HeadlessRunTest, UntilEndStopsWhenThePlayEnds) {
    auto r = lodestar("--headless --autoplay --map 101 --seed 2 --until-end --frames 40000 --data-dir " + p("data") +
                      " --dump-state " + p("out.json"));
    ASSERT_EQ(r.status, 0) << r.output;
    auto doc = nlohmann::json::parse(readFile(dir / "out.json"));
    EXPECT_TRUE(doc["statics"]["Menu.IsWin"].get<bool>());
    // A frame below the cap shows that the win ended the run, not the frame limit.
    EXPECT_LT(doc["frame"].get<int>(), 40000);
}

TEST_F(HeadlessRunTest, StatsSumUpTheFrameWork) {
    auto r = lodestar("--headless --frames 90 --seed 3 --classic --stats --data-dir " + p("data"));
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("frames: 90 stepped"), std::string::npos) << r.output;
    for (const char* part : {"update", "routines", "animation", "draw", "present", "all", "slowest frames:"})
        EXPECT_NE(r.output.find(part), std::string::npos) << part << " missing in\n" << r.output;
    // Without --classic the run would start at the splash; the scene named in the slowest frames
    // shows that the play was reached.
    EXPECT_NE(r.output.find("in PlayScene"), std::string::npos) << r.output;
}
