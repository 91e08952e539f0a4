// A session played in a real window (a private Xvfb display, input from xdotool, frame times from
// the clock) replays headless to the very same states. Needs Xvfb and xdotool, which
// tools/install-deps.sh --tests installs; without them the tests are skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <thread>

#include "board/BoardCodes.h"
#include "engine/backends/TempDir.h"
#include "support/Lodestar.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using lodestar_tests::lodestar;
using lodestar_tests::readFile;
using Clock = std::chrono::steady_clock;

bool installed(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// A child process of the test, its output in `log`, file descriptor 3 (when given) in `fd3`.
class Child {
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& env, const std::string& log,
          const std::string& fd3 = "") {
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (char** e = environ; *e; ++e) envp.push_back(*e);
        for (auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        if (!fd3.empty())
            posix_spawn_file_actions_addopen(&actions, 3, fd3.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~Child() {
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    bool started() const { return pid_ > 0; }
    // SDL takes SIGTERM as the window being closed.
    void terminate() const { ::kill(pid_, SIGTERM); }
    // The exit status, or nullopt when it is still running after `seconds`.
    std::optional<int> wait(double seconds) {
        const auto until = Clock::now() + std::chrono::duration<double>(seconds);
        do {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (Clock::now() < until);
        return std::nullopt;
    }

private:
    pid_t pid_ = -1;
    bool exited_ = false;
};

// Waits up to `seconds` for `ready` to hold; generous, since the machine may be busy.
template <class F>
bool eventually(double seconds, F ready) {
    const auto until = Clock::now() + std::chrono::duration<double>(seconds);
    while (!ready()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return true;
}

std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p)) out += buf;
        pclose(p);
    }
    return out;
}

// The last whole line of a --dump-every stream that is still being written.
std::optional<nlohmann::json> latestDump(const std::string& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg(), tail = std::min<std::streamoff>(size, 4 << 20);
    if (size <= 0) return std::nullopt;
    std::string text(static_cast<std::size_t>(tail), '\0');
    in.seekg(size - tail);
    in.read(text.data(), tail);
    auto end = text.rfind('\n');
    if (end == std::string::npos) return std::nullopt;
    auto start = text.rfind('\n', end - 1);
    auto doc = nlohmann::json::parse(text.substr(start == std::string::npos ? 0 : start + 1, end), nullptr, false);
    if (doc.is_discarded()) return std::nullopt;
    return doc;
}

// A start position with one move: the 5 at (2, 5) swapped down completes 5 5 5 on row 4.
const std::string kBoard = std::string(LODESTAR_TEST_FIXTURES) + "/boards/one_swap_down";

class WindowReplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* tool : {"Xvfb", "xdotool"})
            if (!installed(tool))
                GTEST_SKIP() << tool << " is not installed (tools/install-deps.sh --tests installs it)";
        // An X server resets when its last client leaves and drops every client that is still
        // connecting then: a test's quick xdotool call, or SDL's look at the display before it
        // opens its own, would turn away the window manager or the game starting at that moment.
        // -noreset keeps the display as it is for the whole test.
        xvfb_ = std::make_unique<Child>(
            std::vector<std::string>{"Xvfb", "-displayfd", "3", "-screen", "0", "600x1000x24", "-nolisten", "tcp",
                                     "-noreset"},
            std::vector<std::string>{}, dir.file("xvfb.log"), dir.file("display"));
        ASSERT_TRUE(xvfb_->started());
        ASSERT_TRUE(eventually(30, [&] { return readFile(dir.file("display")).find('\n') != std::string::npos; }))
            << "Xvfb did not start: " << readFile(dir.file("xvfb.log"));
        display = ":" + readFile(dir.file("display")).substr(0, readFile(dir.file("display")).find('\n'));
        // Nothing starts on the display before a client has opened it.
        auto opens = [&] { return std::isdigit(static_cast<unsigned char>(xdotool("getdisplaygeometry")[0])) != 0; };
        ASSERT_TRUE(eventually(30, opens))
            << "the display " << display << " takes no client: " << readFile(dir.file("xvfb.log"));
    }

    // The game in a window on the private display, 480 x 800 unless `args` says otherwise.
    std::unique_ptr<Child> play(const std::string& args) {
        std::vector<std::string> argv{LODESTAR_BINARY};
        if (args.find("--window-size") == std::string::npos) argv.insert(argv.end(), {"--window-size", "480x800"});
        std::istringstream words(args);
        for (std::string w; words >> w;) argv.push_back(w);
        return std::make_unique<Child>(argv, std::vector<std::string>{"DISPLAY=" + display}, dir.file("window.log"));
    }

    std::string xdotool(const std::string& args) { return output("DISPLAY=" + display + " xdotool " + args + " 2>&1"); }

    // Window pixels of a layout pixel, through the letterbox of the window's real size.
    std::pair<int, int> toWindow(const std::string& window, double x, double y) {
        std::string geometry = xdotool("getwindowgeometry --shell " + window);
        auto value = [&](const char* key) {
            auto at = geometry.find(key);
            return at == std::string::npos ? 0 : std::stoi(geometry.substr(at + std::strlen(key)));
        };
        double w = value("WIDTH="), h = value("HEIGHT=");
        double scale = std::min(w / 480, h / 800);
        return {static_cast<int>(std::lround((w - 480 * scale) / 2 + x * scale)),
                static_cast<int>(std::lround((h - 800 * scale) / 2 + y * scale))};
    }

    // The game's window on the private display.
    std::string gameWindow() {
        std::string id = xdotool("search --sync --name '^Lodestar$'");
        return id.substr(0, id.find('\n'));
    }

    // A drag from one layout pixel to another, held `pause` seconds at each end.
    void drag(const std::string& window, std::pair<double, double> from, std::pair<double, double> to,
              const std::string& pause) {
        auto [x1, y1] = toWindow(window, from.first, from.second);
        auto [x2, y2] = toWindow(window, to.first, to.second);
        xdotool("mousemove --window " + window + " " + std::to_string(x1) + " " + std::to_string(y1) +
                " mousedown 1 sleep " + pause + " mousemove --window " + window + " " + std::to_string(x2) + " " +
                std::to_string(y2) + " sleep " + pause + " mouseup 1");
    }

    // Layout pixels of the jewel on board position (bx, by) in a state dump.
    static std::optional<std::pair<double, double>> jewelPixel(const nlohmann::json& dump, int bx, int by) {
        for (auto& o : dump["objects"])
            if (o["name"] == "Jewel(Clone)" && o["fields"].contains("PosMap") && o["fields"]["PosMap"][0] == bx &&
                o["fields"]["PosMap"][1] == by)
                return std::make_pair(240 + o["world"][0].get<double>() * 80, 400 - o["world"][1].get<double>() * 80);
        return std::nullopt;
    }

    // Replays a recording headless with the same dumps; returns the dump stream.
    std::string replay(const std::string& recording) {
        auto r = lodestar("--headless --replay " + recording + " --dump-state " + dir.file("replayed.jsonl") +
                          " --dump-every 15");
        EXPECT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("in step with the recording"), std::string::npos) << r.output;
        return readFile(dir.file("replayed.jsonl"));
    }

    backend_tests::TempDir dir;
    std::unique_ptr<Child> xvfb_;
    std::string display;
};

TEST_F(WindowReplayTest, ASwapPlayedInAWindowReplaysHeadlessToTheSameStates) {
    auto game = play("--frames 900 --seed 21 --map 101 --level 1 --board " + kBoard + " --data-dir " +
                     dir.file("data") + " --record " + dir.file("rec.txt") + " --dump-state " +
                     dir.file("window.jsonl") + " --dump-every 15");
    ASSERT_TRUE(game->started());

    // Once the board takes input (its bar runs after 5 s of game time), drag the 5 down a row.
    std::optional<nlohmann::json> dump;
    std::optional<int> early;
    ASSERT_TRUE(eventually(90, [&] {
        dump = latestDump(dir.file("window.jsonl"));
        return (dump && (*dump)["gameTime"].get<double>() > 6.0) || (early = game->wait(0));
    }) && !early) << readFile(dir.file("window.log"));
    const std::string window = gameWindow();
    auto from = jewelPixel(*dump, 2, 5), to = jewelPixel(*dump, 2, 4);
    ASSERT_TRUE(from && to);
    drag(window, *from, *to, "0.3");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    // F9 keeps the session so far.
    xdotool("windowfocus --sync " + window + " key F9");
    const std::string kept = dir.file("data/recordings");
    ASSERT_TRUE(eventually(30, [&] { return fs::exists(kept) && !fs::is_empty(kept); }));
    EXPECT_TRUE(eventually(30, [&] { return readFile(dir.file("window.log")).find("recording saved") != std::string::npos; }))
        << "the log names the file kept";

    auto status = game->wait(120);
    ASSERT_TRUE(status) << "the window session did not end";
    ASSERT_TRUE(status && *status == 0) << readFile(dir.file("window.log"));
    const std::string played = readFile(dir.file("window.jsonl"));
    std::string last = played.substr(played.rfind('\n', played.size() - 2) + 1);
    EXPECT_GT(nlohmann::json::parse(last)["statics"]["MapLoader.score"].get<std::int64_t>(), 0) << "the swap missed";
    const std::string rec = readFile(dir.file("rec.txt"));
    int frameTimes = 0;
    for (auto at = rec.find(" dt "); at != std::string::npos; at = rec.find(" dt ", at + 1)) ++frameTimes;
    EXPECT_GT(frameTimes, 100) << "frame times did not vary:\n" << rec.substr(0, 400);

    // The whole session, replayed headless, passes through the same states.
    EXPECT_TRUE(replay(dir.file("rec.txt")) == played);  // not EXPECT_EQ: a mismatch would print megabytes

    // What F9 kept is the session up to the key: the same states as far as it goes.
    const std::string replayedKept = replay(fs::directory_iterator(kept)->path().string());
    EXPECT_GT(replayedKept.size(), 1000u);
    EXPECT_LT(replayedKept.size(), played.size());
    EXPECT_TRUE(played.compare(0, replayedKept.size(), replayedKept) == 0);
}

// A swap a player would make on the board of a dump: one that completes a run, lowest on the board
// first (which brings the star down); none while the board is busy.
std::optional<std::pair<std::pair<int, int>, std::pair<int, int>>> pickSwap(const nlohmann::json& dump) {
    auto& statics = dump["statics"];
    if (statics["Editor.down"] == true || statics["Touch.isPause"] == true || statics["Menu.isRun"] != true)
        return std::nullopt;
    std::map<int, const nlohmann::json*> byId;
    for (auto& o : dump["objects"]) byId[o["id"].get<int>()] = &o;
    int type[7][9];
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) {
            type[x][y] = -1;
            auto& id = statics["JewelSpawn.JewelList"][x][y];
            const int code = statics["CellScript.map"][x][y].get<int>();
            const bool held = code > kMostLayers && (code % 10 == kLockDigit || code % 10 == kIceDigit);  // lock or ice
            if (id.is_null() || held || !byId.count(id.get<int>())) continue;
            auto& f = (*byId[id.get<int>()])["fields"];
            if (f["isMove"] == true || f["isDestroy"] == true) continue;
            type[x][y] = f["type"].get<int>();
        }
    auto runAt = [&](int x, int y) {
        const int t = type[x][y];
        if (t < 0 || t > 6) return false;
        int h = 1, v = 1;
        for (int i = x - 1; i >= 0 && type[i][y] == t; --i) ++h;
        for (int i = x + 1; i < 7 && type[i][y] == t; ++i) ++h;
        for (int j = y - 1; j >= 0 && type[x][j] == t; --j) ++v;
        for (int j = y + 1; j < 9 && type[x][j] == t; ++j) ++v;
        return h >= 3 || v >= 3;
    };
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 7; ++x)
            for (auto [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                const int x2 = x + dx, y2 = y + dy;
                if (x2 > 6 || y2 > 8 || type[x][y] < 0 || type[x2][y2] < 0 || type[x][y] == kStarJewel ||
                    type[x2][y2] == kStarJewel)
                    continue;
                const bool bomb = type[x][y] == kColourBomb || type[x2][y2] == kColourBomb;
                std::swap(type[x][y], type[x2][y2]);
                const bool run = runAt(x, y) || runAt(x2, y2);
                std::swap(type[x][y], type[x2][y2]);
                if (bomb || run) return std::make_pair(std::make_pair(x, y), std::make_pair(x2, y2));
            }
    return std::nullopt;
}

// The Done-when check of recordings, minutes long: level 1 played to its end in a window by swaps
// a player would make, recorded, replayed headless. Run it with
//   build/debug/tests/lodestar_tests --gtest_also_run_disabled_tests --gtest_filter='*WholeLevel*'
TEST_F(WindowReplayTest, DISABLED_AWholeLevelPlayedInAWindowReplaysHeadlessToTheSameEnd) {
    auto game = play("--frames 100000 --level 1 --data-dir " + dir.file("data") + " --record " +
                     dir.file("rec.txt") + " --dump-state " + dir.file("window.jsonl") + " --dump-every 15");
    ASSERT_TRUE(game->started());
    std::string window;
    std::uint64_t lastMoveFrame = 0;
    int swaps = 0;
    std::optional<int> status;
    while (!(status = game->wait(0.1))) {
        auto dump = latestDump(dir.file("window.jsonl"));
        if (dump && ((*dump)["statics"]["Menu.IsWin"] == true || (*dump)["statics"]["Menu.IsLose"] == true)) {
            // The end screen shows: a moment more of it, then the player closes the window.
            std::this_thread::sleep_for(std::chrono::seconds(2));
            game->terminate();
            status = game->wait(60);
            break;
        }
        if (!dump || (*dump)["frame"].get<std::uint64_t>() < lastMoveFrame + 45) continue;
        auto swap = pickSwap(*dump);
        if (!swap) continue;
        if (window.empty()) window = gameWindow();
        auto from = jewelPixel(*dump, swap->first.first, swap->first.second);
        auto to = jewelPixel(*dump, swap->second.first, swap->second.second);
        if (!from || !to) continue;
        drag(window, *from, *to, "0.15");
        lastMoveFrame = (*dump)["frame"].get<std::uint64_t>();
        ++swaps;
    }
    ASSERT_TRUE(status && *status == 0) << readFile(dir.file("window.log"));
    const std::string played = readFile(dir.file("window.jsonl"));
    auto end = nlohmann::json::parse(played.substr(played.rfind('\n', played.size() - 2) + 1));
    const bool won = end["statics"]["Menu.IsWin"] == true, lost = end["statics"]["Menu.IsLose"] == true;
    EXPECT_TRUE(won || lost) << readFile(dir.file("window.log"));

    const std::string replayed = replay(dir.file("rec.txt"));
    EXPECT_TRUE(replayed == played);
    auto replayedEnd = nlohmann::json::parse(replayed.substr(replayed.rfind('\n', replayed.size() - 2) + 1));
    for (const char* key : {"MapLoader.score", "JewelSpawn.JewelList", "CellScript.map", "Menu.IsWin", "Menu.IsLose"})
        EXPECT_EQ(replayedEnd["statics"][key], end["statics"][key]) << key;
    std::cout << "level 1 in a window: " << swaps << " swaps, " << (won ? "won" : lost ? "lost" : "no outcome")
              << " at frame " << end["frame"] << " (" << end["gameTime"] << " s of game time), score "
              << end["statics"]["MapLoader.score"] << "; the recording is " << fs::file_size(dir.file("rec.txt"))
              << " bytes\n";
}

// The window's real size is the screen the scenes are laid out for; F11 makes the window full
// screen (a window manager is needed for that), the scene shown keeps its layout in the middle of
// the larger window, and the next one is laid out for it; the back key quits from the home menu.
TEST_F(WindowReplayTest, TheScenesAreLaidOutForTheWindowsOwnSizeAndF11GoesFullScreen) {
    if (!installed("openbox")) GTEST_SKIP() << "openbox is not installed (tools/install-deps.sh --tests installs it)";
    Child manager({"openbox"}, {"DISPLAY=" + display}, dir.file("openbox.log"));
    ASSERT_TRUE(manager.started());
    // A window opened while the manager is still starting waits for it for ever.
    ASSERT_TRUE(eventually(30, [&] { return std::isdigit(static_cast<unsigned char>(xdotool("search --class openbox")[0])); }))
        << readFile(dir.file("openbox.log"));
    auto game = play("--scene WorldSelect --window-size 360x640 --data-dir " + dir.file("data") + " --dump-state " +
                     dir.file("window.jsonl") + " --dump-every 10");
    ASSERT_TRUE(game->started());
    auto shows = [&](const char* scene, int w, int h) {
        return eventually(60, [&] {
            auto dump = latestDump(dir.file("window.jsonl"));
            return dump && (*dump)["scene"] == scene && (*dump)["screen"] == nlohmann::json::array({w, h});
        });
    };
    ASSERT_TRUE(shows("WorldSelect", 360, 640)) << readFile(dir.file("window.log"));
    std::string window = xdotool("search --sync --name '^Lodestar$'");
    window = window.substr(0, window.find('\n'));
    auto geometry = [&] {
        std::string g = xdotool("getwindowgeometry --shell " + window);
        auto value = [&](const char* key) {
            auto at = g.find(key);
            return at == std::string::npos ? 0 : std::stoi(g.substr(at + std::strlen(key)));
        };
        return std::make_pair(value("WIDTH="), value("HEIGHT="));
    };
    EXPECT_EQ(geometry(), std::make_pair(360, 640));

    xdotool("windowfocus --sync " + window + " key F11");
    ASSERT_TRUE(eventually(30, [&] { return geometry() == std::make_pair(600, 1000); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(shows("WorldSelect", 360, 640)) << "the shown scene keeps its layout";
    xdotool("windowfocus --sync " + window + " key Escape");
    EXPECT_TRUE(shows("HomeScene", 600, 1000)) << "the next scene is laid out for the full screen";
    xdotool("windowfocus --sync " + window + " key Escape");
    auto status = game->wait(60);
    ASSERT_TRUE(status) << "the back key on the home menu did not quit";
    EXPECT_EQ(*status, 0) << readFile(dir.file("window.log"));
}

// A click whose press and release reach the window between two frames (a touchpad's tap, a
// quick click) presses the button like a slower one.
TEST_F(WindowReplayTest, AQuickClickPressesAMenuButton) {
    auto game = play("--scene HomeScene --frames 1200 --data-dir " + dir.file("data") + " --dump-state " +
                     dir.file("window.jsonl") + " --dump-every 10");
    ASSERT_TRUE(game->started());
    std::optional<nlohmann::json> dump;
    ASSERT_TRUE(eventually(60, [&] {
        dump = latestDump(dir.file("window.jsonl"));
        return dump && (*dump)["scene"] == "HomeScene" && (*dump)["gameTime"].get<double>() > 2.0;
    })) << readFile(dir.file("window.log"));
    std::optional<std::pair<double, double>> arcade;
    for (auto& o : (*dump)["objects"])
        if (o["name"] == "Arcade")
            arcade = std::make_pair(240 + o["world"][0].get<double>() * 80, 400 - o["world"][1].get<double>() * 80);
    ASSERT_TRUE(arcade);
    const std::string window = gameWindow();
    auto [x, y] = toWindow(window, arcade->first, arcade->second);
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    EXPECT_TRUE(eventually(30, [&] {
        auto now = latestDump(dir.file("window.jsonl"));
        return now && (*now)["scene"] == "WorldSelect";
    })) << "the quick click on Arcade was lost";
    game->terminate();
    game->wait(30);
}

// The keys of a real window, as a new player on a keyboard presses them: the ring comes up on
// "Arcade", Enter goes through the worlds and the levels into level 1, and there the arrows and
// Enter pick a jewel. The recording keeps the keys, and replays headless in step.
TEST_F(WindowReplayTest, TheKeysOfAWindowGoThroughTheMenusIntoAPlayAndReplay) {
    auto game = play("--scene HomeScene --seed 8 --frames 2400 --data-dir " + dir.file("data") + " --record " +
                     dir.file("rec.txt") + " --dump-state " + dir.file("window.jsonl") + " --dump-every 10");
    ASSERT_TRUE(game->started());
    auto scene = [&](const char* name, double after) {
        return eventually(60, [&] {
            auto now = latestDump(dir.file("window.jsonl"));
            return now && (*now)["scene"] == name && (*now)["gameTime"].get<double>() > after;
        });
    };
    ASSERT_TRUE(scene("HomeScene", 1.5)) << readFile(dir.file("window.log"));
    const std::string window = gameWindow();
    xdotool("windowfocus --sync " + window + " key --delay 200 Down Return");
    ASSERT_TRUE(scene("WorldSelect", 0)) << "Down and Enter did not press Arcade";
    xdotool("windowfocus --sync " + window + " key --delay 300 Return");
    ASSERT_TRUE(scene("MapSelect", 0)) << "Enter did not open the first world";
    xdotool("windowfocus --sync " + window + " key --delay 300 Return");
    ASSERT_TRUE(scene("PlayScene", 0)) << "Enter did not start level 1";
    ASSERT_TRUE(eventually(60, [&] {  // the board has filled and the bar runs
        auto now = latestDump(dir.file("window.jsonl"));
        return now && (*now)["statics"]["Menu.isRun"] == true;
    }));
    xdotool("windowfocus --sync " + window + " key --delay 200 Left space");
    EXPECT_TRUE(eventually(30, [&] {
        auto now = latestDump(dir.file("window.jsonl"));
        return now && now->dump().find("\"SelectMarker\"") != std::string::npos;
    })) << "the cursor did not pick a jewel";
    game->terminate();
    auto status = game->wait(60);
    ASSERT_TRUE(status && *status == 0) << readFile(dir.file("window.log"));
    const std::string rec = readFile(dir.file("rec.txt"));
    EXPECT_NE(rec.find(" key enter\n"), std::string::npos);
    EXPECT_NE(rec.find(" key space\n"), std::string::npos);
    auto r = lodestar("--headless --replay " + dir.file("rec.txt"));
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("in step with the recording"), std::string::npos) << r.output;
}

// The window is closed right after a switch is tapped: the game ends at once, yet what it was
// told is kept (the switch in the store, the recording with its end line).
TEST_F(WindowReplayTest, ClosedRightAfterATapTheGameKeepsWhatItWasTold) {
    auto game = play("--scene HomeScene --data-dir " + dir.file("data") + " --record " + dir.file("rec.txt") +
                     " --dump-state " + dir.file("window.jsonl") + " --dump-every 10");
    ASSERT_TRUE(game->started());
    std::optional<nlohmann::json> dump;
    ASSERT_TRUE(eventually(60, [&] {
        dump = latestDump(dir.file("window.jsonl"));
        return dump && (*dump)["scene"] == "HomeScene" && (*dump)["gameTime"].get<double>() > 2.0;
    })) << readFile(dir.file("window.log"));
    std::optional<std::pair<double, double>> music;
    for (auto& o : (*dump)["objects"])
        if (o["name"] == "music")
            music = std::make_pair(240 + o["world"][0].get<double>() * 80, 400 - o["world"][1].get<double>() * 80);
    ASSERT_TRUE(music);
    const std::string window = gameWindow();
    auto [x, y] = toWindow(window, music->first, music->second);
    xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    ASSERT_TRUE(eventually(30, [&] {
        auto now = latestDump(dir.file("window.jsonl"));
        return now && now->dump().find("btn_music_off") != std::string::npos;
    })) << "the tap on the music switch was lost";
    game->terminate();
    auto status = game->wait(60);
    ASSERT_TRUE(status && *status == 0) << readFile(dir.file("window.log"));
    const std::string rec = readFile(dir.file("rec.txt"));
    EXPECT_NE(rec.find(" end\n"), std::string::npos) << "the recording has its end line";
    auto again = lodestar("--headless --frames 5 --scene HomeScene --data-dir " + dir.file("data") + " --dump-state " +
                          dir.file("again.json"));
    EXPECT_EQ(again.status, 0) << again.output;
    EXPECT_NE(readFile(dir.file("again.json")).find("btn_music_off"), std::string::npos) << "the switch was kept";
}

}  // namespace
