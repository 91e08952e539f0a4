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

struct HeadlessRunTest : ::testing::Test {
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
    for (auto key : {"frame", "gameTime", "timeScale", "scene", "statics", "objects", "sounds"})
        EXPECT_TRUE(doc.contains(key)) << key;
    EXPECT_EQ(doc["frame"], 60);
    for (auto& o : doc["objects"])
        for (auto key : {"id", "parent", "name", "path", "active", "pos", "scale", "world", "sprite", "spriteEnabled",
                         "collider", "animator", "text", "fields"})
            ASSERT_TRUE(o.contains(key)) << key;
    EXPECT_TRUE(fs::exists(dir / "out.png"));
    EXPECT_GT(fs::file_size(dir / "out.png"), 1000u);
}

TEST_F(HeadlessRunTest, SameSeedAndScriptGiveTheSameStateTwice) {
    std::ofstream(p("in.txt")) << "200 press 200 500\n205 move 260 500\n210 release 260 500\n400 back\n";
    std::string common = " --headless --frames 420 --seed 11 --map 101 --input " + p("in.txt") + " --data-dir ";
    auto a = lodestar(common + p("d1") + " --dump-state " + p("a.json") + " --dump-every 60");
    auto b = lodestar(common + p("d2") + " --dump-state " + p("b.json") + " --dump-every 60");
    ASSERT_EQ(a.status, 0) << a.output;
    ASSERT_EQ(b.status, 0) << b.output;
    std::string da = readFile(dir / "a.json"), db = readFile(dir / "b.json");
    EXPECT_FALSE(da.empty());
    EXPECT_EQ(da, db);
    std::istringstream lines(da);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        auto doc = nlohmann::json::parse(line);
        EXPECT_EQ(doc["frame"], 60 * ++count);
    }
    EXPECT_EQ(count, 7);
}

TEST_F(HeadlessRunTest, BadArgumentsAndBadScriptsExitWithAMessage) {
    auto r = lodestar("--frames nope");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("--frames"), std::string::npos);
    std::ofstream(p("bad.txt")) << "12 press 1\n";
    r = lodestar("--headless --frames 5 --input " + p("bad.txt"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("bad.txt:1"), std::string::npos) << r.output;
    r = lodestar("--headless --frames 5 --scene Nowhere");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.output.find("Nowhere"), std::string::npos);
}

TEST_F(HeadlessRunTest, HelpAndVersion) {
    auto r = lodestar("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.output.find("--dump-state"), std::string::npos);
    r = lodestar("--version");
    EXPECT_EQ(r.status, 0);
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
    EXPECT_LT(doc["frame"].get<int>(), 40000);
}
