// Saves that survive a killed process: a child plays the game's own saves (a win and its unlock,
// the classic best score, the music and sound switches) into a real store, over and over, and is
// killed with SIGKILL at a random moment. After every kill the store opens, every value is the one
// of the last finished save or of the one in flight, and no won level is kept without its unlock.
//
// LODESTAR_KILLS sets the number of kills (default 150); CI's sanitizer job runs it too.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "engine/backends/Backends.h"
#include "engine/backends/TempDir.h"
#include "input/TouchTestBoard.h"
#include "menus/Menumove.h"
#include "progress/ProgressTestData.h"
#include "scenes/LevelNames.h"

namespace fs = std::filesystem;
using engine::Settings;

namespace {

// What save number n writes. Levels go round 1..296, so each win has a next level to open.
int levelOf(int n) { return (n - 1) % 296 + 1; }
std::int64_t winScore(int n) { return 100000 + n; }
std::int64_t classicBest(int n) { return 1000LL * n; }
std::string musicOf(int n) { return n % 2 ? "ON" : "OFF"; }
std::string soundOf(int n) { return n % 3 ? "OFF" : "ON"; }

// One save of each kind, through the game's own code: the win screen's save, the classic lose
// screen's, and the home menu's music and sound switches.
void save(PlayDriver& d, int n) {
    const int level = levelOf(n);
    d.startLevel(game::levelFileName(level), level);
    d.frames(1);  // the play's set-up
    MapLoader::time = 0;
    MapLoader::score = winScore(n);
    t7::menu()->Win();
    d.frames(1);

    d.startClassic();
    d.frames(1);
    MapLoader::score = classicBest(n);
    t7::touch()->classiclose();
    d.frames(1);

    // Each switch that is not yet as save n wants it is switched by the home menu's own action.
    d.loadScene("HomeScene");
    d.frames(1);
    auto* home = d.find("Menu")->GetComponent<Menumove>();
    for (auto [key, wanted] : {std::pair{"music", musicOf(n)}, std::pair{"sound", soundOf(n)}})
        if (Settings::GetString(key, "ON") != wanted) home->ButtonAction(key);
}

// The child: saves from number `first` on until it is killed, telling the parent on `out` when it is
// ready and after every finished save.
[[noreturn]] void saveForEver(const std::string& dir, int first, int out) {
    PlayDriver d(7);
    d.eng->setSettings(engine::backends::openSettings(dir));
    int ready = 0;
    (void)!write(out, &ready, sizeof ready);
    for (int n = first;; ++n) {
        t7::resetPlayStatics();
        save(d, n);
        (void)!write(out, &n, sizeof n);
    }
}

struct Kill {
    int done;     // the last save the child finished (0: none yet)
    bool killed;  // it died of the kill, not of something else
};

Kill runAndKill(const std::string& dir, int first, bool afterASave, std::mt19937& random) {
    int pipefd[2];
    if (pipe(pipefd) != 0) return {first - 1, false};
    pid_t child = fork();
    if (child == 0) {
        close(pipefd[0]);
        if (!std::freopen("/dev/null", "w", stderr)) _exit(1);  // the game's own log lines
        saveForEver(dir, first, pipefd[1]);
    }
    close(pipefd[1]);
    int message = -1;
    (void)!read(pipefd[0], &message, sizeof message);  // ready: the store is open
    // Every other kill waits for a first finished save, so that however slow the machine, many
    // kills land in the middle of saves; then anywhere in the next ones (each takes milliseconds).
    int done = first - 1;
    if (afterASave && read(pipefd[0], &message, sizeof message) == sizeof message) done = message;
    usleep(std::uniform_int_distribution<useconds_t>(0, 40000)(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    for (int n; read(pipefd[0], &n, sizeof n) == sizeof n;) done = n;
    close(pipefd[0]);
    return {done, WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL};
}

// Holds for save `done` finished and save `done + 1` perhaps under way.
void checkStore(const std::string& dir, int done, int kill) {
    SCOPED_TRACE("kill " + std::to_string(kill) + ", after save " + std::to_string(done));
    PlayDriver d(1);
    d.eng->setSettings(engine::backends::openSettings(dir));
    for (const std::string& line : d.eng->logLines)
        if (line.find("settings") != std::string::npos) ADD_FAILURE() << line;
    for (auto& entry : fs::directory_iterator(dir))
        ASSERT_EQ(entry.path().filename().string().find("broken"), std::string::npos) << entry.path();

    auto either = [&](const std::string& value, auto of) {
        return value == of(done) || value == of(done + 1);
    };
    EXPECT_TRUE(either(Settings::GetString("ClassicHightScore"), [](int n) { return std::to_string(classicBest(n)); }))
        << Settings::GetString("ClassicHightScore");
    EXPECT_TRUE(either(Settings::GetString("music"), musicOf)) << Settings::GetString("music");
    EXPECT_TRUE(either(Settings::GetString("sound"), soundOf)) << Settings::GetString("sound");

    std::vector<Player> list = progress_test::savedList();
    ASSERT_EQ(list.size(), 297u);
    // The finished win is there with its unlock; the one in flight is there whole or not at all.
    if (done > 0) {
        EXPECT_GE(list[levelOf(done) - 1].HightScore, winScore(done));
        EXPECT_TRUE(list[levelOf(done)].UnLocked);
    }
    if (list[levelOf(done + 1) - 1].HightScore >= winScore(done + 1)) {
        EXPECT_TRUE(list[levelOf(done + 1)].UnLocked);
    }
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        if (list[i].HightScore >= winScore(1)) {
            EXPECT_TRUE(list[i + 1].UnLocked) << "level " << i + 1 << " won, next locked";
        }
    }
}

TEST(SaveKill, EveryKillLeavesTheOldOrTheNewValues) {
    backend_tests::TempDir dir;
    const std::string data = dir.path().string();
    int kills = 150;
    if (const char* n = std::getenv("LODESTAR_KILLS")) kills = std::max(1, std::atoi(n));
    {
        // Seeded progress and the values of save 0, as a first start leaves them.
        PlayDriver d(1);
        d.eng->setSettings(engine::backends::openSettings(data));
        progress_test::storeProgress();
        Settings::SetString("ClassicHightScore", std::to_string(classicBest(0)));
        Settings::SetString("music", musicOf(0));
        Settings::SetString("sound", soundOf(0));
    }
    std::mt19937 random(20240613);
    int done = 0;
    for (int k = 1; k <= kills; ++k) {
        Kill result = runAndKill(data, done + 1, k % 2 == 0, random);
        ASSERT_TRUE(result.killed) << "the saving child died by itself at kill " << k;
        ASSERT_GE(result.done, done);
        done = result.done;
        checkStore(data, done, k);
        if (HasFailure()) return;
    }
    std::cout << kills << " kills, " << done << " saves finished between them\n";
}

}  // namespace
