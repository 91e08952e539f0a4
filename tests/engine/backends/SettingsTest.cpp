/*
 * Drives the store that openSettings returns through real files in temporary folders, and checks
 * the folder that defaultDataDirectory picks. Persistence is checked by letting one store close
 * and opening the same folder again, so the second store can answer from the file alone. Where a
 * process has to die, lose its rights or race with others, that happens in a forked child, and the
 * parent then judges the exit status and what is left on disk. Two parameterised suites mark a
 * boundary: a file with spoiled contents is set aside and replaced, while a healthy file that
 * cannot be used stays untouched and the session carries on in memory.
 */
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>

#include "ChildProcess.h"
#include "TempDir.h"
#include "engine/backends/Backends.h"

namespace {

using backend_tests::inChild;
using backend_tests::readAll;
using backend_tests::TempDir;
using engine::backends::openSettings;
namespace fs = std::filesystem;

TEST(SqliteSettings, ValuesRoundTripAndKeepTheirKind) {
    TempDir dir;
    auto s = openSettings(dir.path().string());
    s->setString("name", "Ada");
    s->setString("empty", "");
    s->setString("unicode", "\xC3\x9Cn\xC3\xAF \xE2\x98\x85");
    s->setString("looks like a number", "12");
    s->setInt("level", 42);
    // The two ends of the int range show that nothing on the way to the database and back narrows
    // or wraps the number.
    s->setInt("lowest", INT_MIN);
    s->setInt("highest", INT_MAX);

    EXPECT_EQ(s->getString("name"), "Ada");
    EXPECT_EQ(s->getString("empty"), "");
    EXPECT_EQ(s->getString("unicode"), "\xC3\x9Cn\xC3\xAF \xE2\x98\x85");
    EXPECT_EQ(s->getInt("level"), 42);
    EXPECT_EQ(s->getInt("lowest"), INT_MIN);
    EXPECT_EQ(s->getInt("highest"), INT_MAX);

    // A value is there only for the type it was stored as.
    EXPECT_EQ(s->getInt("looks like a number"), std::nullopt);
    EXPECT_EQ(s->getString("level"), std::nullopt);
    EXPECT_EQ(s->getString("absent"), std::nullopt);
    EXPECT_EQ(s->getInt("absent"), std::nullopt);

    // Writing the other type replaces the value; removing leaves nothing of either type.
    s->setString("level", "high");
    EXPECT_EQ(s->getInt("level"), std::nullopt);
    EXPECT_EQ(s->getString("level"), "high");
    s->setInt("level", 7);
    EXPECT_EQ(s->getInt("level"), 7);
    s->remove("level");
    EXPECT_EQ(s->getInt("level"), std::nullopt);
    EXPECT_EQ(s->getString("level"), std::nullopt);
    // Removing a key that was never stored must pass quietly.
    s->remove("never there");

    EXPECT_TRUE(fs::exists(dir.path() / "settings.db"));
}

TEST(SqliteSettings, KeysAndValuesAreStoredVerbatim) {
    // Quotes, SQL fragments, wildcards, a line break and the empty key must all be plain data. The
    // explicit length 10 covers "nul", the NUL and "inside" (3 + 1 + 6); without it the string
    // would end at the NUL and the key would be just "nul".
    const std::string tricky[] = {
        "it's",
        "\"quoted\"",
        "x'); DROP TABLE settings; --",
        "'; UPDATE settings SET value = 'owned",
        std::string("nul\0inside", 10),
        "%_*?[]",
        "",
        "line\nbreak",
    };
    TempDir dir;
    {
        auto s = openSettings(dir.path().string());
        // Each value repeats its key, so the awkward characters are tried as value as well as key,
        // and a mix-up between two keys would show. The empty key gets "|".
        for (const auto& key : tricky) s->setString(key, key + "|" + key);
        s->setInt("after", 1);
    }
    auto s = openSettings(dir.path().string());
    for (const auto& key : tricky) EXPECT_EQ(s->getString(key), key + "|" + key) << "key: " << key;
    EXPECT_EQ(s->getString(std::string("nul")), std::nullopt);  // the embedded NUL is part of the key
    EXPECT_EQ(s->getInt("after"), 1);
}

TEST(SqliteSettings, WritesSurviveAProcessThatIsKilled) {
    TempDir dir;
    {
        auto s = openSettings(dir.path().string());
        s->setInt("coins", 10);
        s->setString("kept", "from before");
    }
    // The first store is closed by the block above before the fork, because an open SQLite
    // connection must not be carried into a child process.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes and dies without closing anything.
        auto s = openSettings(dir.path().string());
        s->setInt("coins", 25);
        s->setString("world", "second");
        // SIGKILL cannot be caught, so no destructor or exit handler gets a chance to finish a
        // write. The _exit below would be reached only if the signal failed, and WIFSIGNALED in
        // the parent would then be false.
        raise(SIGKILL);
        _exit(1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto s = openSettings(dir.path().string());
    EXPECT_EQ(s->getInt("coins"), 25);
    EXPECT_EQ(s->getString("world"), "second");
    EXPECT_EQ(s->getString("kept"), "from before");
}

// Makes a store with enough rows to span several pages, then spoils the file in some way.
struct Spoiler {
    const char* name;
    // Gets the path of settings.db, which does not exist yet; the function has to leave a
    // non-empty file there.
    void (*spoil)(const std::string& path);
};

// 300 values of 200 bytes are 60,000 bytes, about 15 pages of 4096 bytes. The store closes on
// return, so callers can then alter the file directly.
void fillStore(const std::string& dir) {
    auto s = openSettings(dir);
    for (int i = 0; i < 300; ++i) s->setString("level." + std::to_string(i), std::string(200, static_cast<char>('a' + i % 26)));
}

const Spoiler kSpoilers[] = {
    {"not a database", [](const std::string& path) {
         std::ofstream out(path, std::ios::binary);
         for (int i = 0; i < 100; ++i) out << "this is not a database file ";
     }},
    {"damaged pages", [](const std::string& path) {
         fillStore(fs::path(path).parent_path().string());
         // Opening for both in and out keeps the existing contents; out alone would empty the file
         // first.
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         // Overwrites bytes 8192 to 20479, leaving the start of the file intact. The header
         // therefore still reads as a database, and the damage lies further in.
         f.seekp(4096 * 2);
         f << std::string(4096 * 3, '\xAB');
     }},
    {"truncated", [](const std::string& path) {
         fillStore(fs::path(path).parent_path().string());
         // 1500 bytes keep SQLite's 100-byte header but cut the file off inside its first 4096
         // bytes.
         fs::resize_file(path, 1500);
     }},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Spoiler; failures
// then show the name instead of raw bytes.
void PrintTo(const Spoiler& s, std::ostream* out) { *out << s.name; }

class DamagedSettingsFile : public testing::TestWithParam<Spoiler> {};

TEST_P(DamagedSettingsFile, IsSetAsideAndAFreshStoreWorks) {
    TempDir dir;
    const std::string db = dir.file("settings.db");
    GetParam().spoil(db);
    // Read before the store is opened, since opening is what moves the spoiled file away.
    const std::string spoiled = readAll(db);
    ASSERT_FALSE(spoiled.empty());

    {
        auto s = openSettings(dir.path().string());
        s->setInt("fresh", 3);
        EXPECT_EQ(s->getInt("fresh"), 3);
        // The two spoilers that call fillStore did write level.1, so its absence shows that the
        // new store starts empty.
        EXPECT_EQ(s->getString("level.1"), std::nullopt);
    }

    std::vector<fs::path> asides;
    // rfind from position 0 is a "starts with" test. Names containing "-wal" are passed over, so a
    // write-ahead log set aside next to the database does not count as a second copy.
    for (auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().rfind("settings.db.broken-", 0) == 0 &&
            entry.path().filename().string().find("-wal") == std::string::npos)
            asides.push_back(entry.path());
    ASSERT_EQ(asides.size(), 1u);
    EXPECT_EQ(readAll(asides[0].string()), spoiled);  // the copy is kept as it was

    // The fresh store is a real file, not a stand-in in memory.
    auto again = openSettings(dir.path().string());
    EXPECT_EQ(again->getInt("fresh"), 3);
}

INSTANTIATE_TEST_SUITE_P(Spoiled, DamagedSettingsFile, testing::ValuesIn(kSpoilers),
                         [](const auto& test) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, so "not a database" becomes "not_a_database".
                             std::string n = test.param.name;
                             for (auto& c : n) if (c == ' ') c = '_';
                             return n;
                         });

TEST(SqliteSettings, AFolderThatCannotBeMadeStillGivesAWorkingStore) {
    TempDir dir;
    // A regular file in the middle of the path stops the folder from being made even for root,
    // whom permission bits would not hold back.
    dir.write("occupied", "a file where the folder should be");
    auto s = openSettings(dir.file("occupied") + "/settings");
    ASSERT_NE(s, nullptr);
    s->setString("k", "v");
    s->setInt("n", 5);
    EXPECT_EQ(s->getString("k"), "v");
    EXPECT_EQ(s->getInt("n"), 5);
}

TEST(SqliteSettings, MakesMissingFolders) {
    TempDir dir;
    std::string nested = dir.file("a/b/c");
    // The temporary store is destroyed at the end of this statement, so the later open reads 1
    // from the file.
    openSettings(nested)->setInt("x", 1);
    EXPECT_TRUE(fs::exists(nested + "/settings.db"));
    EXPECT_EQ(openSettings(nested)->getInt("x"), 1);
}

// Matches the marker anywhere in the name, so side files set aside count too; callers expect the
// list to be empty.
std::vector<std::string> brokenCopies(const TempDir& dir) {
    std::vector<std::string> out;
    for (auto& entry : fs::directory_iterator(dir.path()))
        if (entry.path().filename().string().find(".broken-") != std::string::npos) out.push_back(entry.path());
    return out;
}

// Takes away the right to write the store: as root (who may write anything) by becoming another
// user, as anyone else by taking the write bits off the file and its folder.
bool dropWriteAccess(const TempDir& dir, mode_t fileMode) {
    const std::string db = dir.file("settings.db");
    if (geteuid() != 0) {
        // Masking with 0555 clears the write bits: 0644 becomes 0444, and 0 stays 0. The folder
        // loses its write bit as well, so no journal or log can be created beside the database.
        return chmod(db.c_str(), fileMode & 0555) == 0 && chmod(dir.path().c_str(), 0555) == 0;
    }
    struct passwd* nobody = getpwnam("nobody");
    // The order matters: modes are changed while still root, and the group is switched before the
    // user, since setgid would be refused once root is given up. There is no way back from setuid,
    // so this must run in a child.
    return nobody && chmod(db.c_str(), fileMode) == 0 && chmod(dir.path().c_str(), 0755) == 0 &&
           setgid(nobody->pw_gid) == 0 && setuid(nobody->pw_uid) == 0;
}

// A store that is healthy but cannot be written, or not opened at all, is never set aside: what it
// holds is shown when it can be read, the session still keeps its settings, and one message says why.
struct Obstacle {
    const char* name;
    bool (*apply)(const TempDir& dir);  // in the child, before the store is opened
    bool readable;                      // the saved values still show
    const char* why;      // what the message says is wrong
    const char* meaning;  // and what it means for the player
};

const Obstacle kObstacles[] = {
    {"read-only file", [](const TempDir& d) { return dropWriteAccess(d, 0644); }, true,
     "cannot be written: this user may not write the file", "new progress is not saved until the file can be written"},
    {"disk full", [](const TempDir&) {
         // No file may grow by a single byte: what a full disk looks like to SQLite.
         signal(SIGXFSZ, SIG_IGN);
         rlimit limit{1, 1};
         return setrlimit(RLIMIT_FSIZE, &limit) == 0;
     }, true, "cannot be written: the disk is full", "new progress is not saved until the file can be written"},
    {"unreadable file", [](const TempDir& d) { return dropWriteAccess(d, 0); }, false,
     "this user may not read the file", "kept in memory only until it can be used"},
};

void PrintTo(const Obstacle& o, std::ostream* out) { *out << o.name; }

class UnusableButHealthyStore : public testing::TestWithParam<Obstacle> {};

TEST_P(UnusableButHealthyStore, IsLeftAloneAndTheSessionGoesOn) {
    TempDir dir;
    {
        auto s = openSettings(dir.path().string());
        s->setString("DATA", "saved progress");
        s->setInt("WORLD", 2);
    }
    const std::string db = dir.file("settings.db");
    const std::string before = readAll(db);
    const Obstacle& o = GetParam();
    // The rights and limits given up by apply end with the child. Each failing check returns its
    // own code, 10 to 14, so the status tells which step went wrong.
    auto run = inChild([&] {
        if (!o.apply(dir)) return 10;
        auto s = openSettings(dir.path().string());
        if (s->getString("DATA") != (o.readable ? std::optional<std::string>("saved progress") : std::nullopt))
            return 11;
        if (s->getInt("WORLD") != (o.readable ? std::optional<int>(2) : std::nullopt)) return 12;
        // The session still remembers what it is told, though it cannot keep it.
        s->setString("DATA", "new progress");
        s->setInt("music", 1);
        if (s->getString("DATA") != "new progress" || s->getInt("music") != 1) return 13;
        // The saved 2 cannot be deleted from the file here, yet the session must see the key as
        // gone.
        s->remove("WORLD");
        if (s->getInt("WORLD")) return 14;
        return 0;
    });
    // Gives the parent its access back; without this, a user other than root could not read the
    // file for the comparison below.
    chmod(dir.path().c_str(), 0700);
    chmod(db.c_str(), 0644);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find(o.why), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(o.meaning), std::string::npos) << run.errors;
    // "not an error" is SQLite's text for its success code; finding it would mean that the message
    // was built from the wrong result.
    EXPECT_EQ(run.errors.find("not an error"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find(db), std::string::npos) << run.errors;
    // One line break means one message, although two sets and a remove all met the same obstacle.
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_TRUE(brokenCopies(dir).empty());
    // Compares the whole file byte for byte, so even a change that left the saved values readable
    // would fail.
    EXPECT_EQ(readAll(db), before);
    EXPECT_EQ(openSettings(dir.path().string())->getString("DATA"), "saved progress");
}

INSTANTIATE_TEST_SUITE_P(Obstacles, UnusableButHealthyStore, testing::ValuesIn(kObstacles),
                         [](const auto& test) {
                             std::string n = test.param.name;
                             for (auto& c : n) if (c == ' ' || c == '-') c = '_';
                             return n;
                         });

// Instances started at the same moment each get the store: none is left without saves.
TEST(SqliteSettings, InstancesStartedTogetherAllGetTheStore) {
    constexpr int kRounds = 20, kInstances = 12;
    for (int round = 0; round < kRounds; ++round) {
        TempDir dir;
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        std::vector<pid_t> children;
        for (int i = 0; i < kInstances; ++i) {
            pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                // A read on the pipe reports its end only after all write ends are closed, so each
                // child must drop its inherited copy or the children would wait for ever.
                close(gate[1]);
                char c;
                (void)!read(gate[0], &c, 1);  // all start when the gate closes
                // Each child logs to its own file, which the parent quotes if that instance's
                // value is missing.
                FILE* f = freopen(dir.file("child" + std::to_string(i) + ".log").c_str(), "w", stderr);
                auto s = openSettings(dir.path().string());
                s->setInt("instance." + std::to_string(i), i);
                std::fflush(stderr);
                // _exit skips the destructors of objects copied from the parent, dir among them,
                // and does not flush stdio, hence the explicit fflush before it.
                _exit(f ? 0 : 1);
            }
            children.push_back(child);
        }
        close(gate[0]);
        // Closing the parent's write end is the starting signal, given after all the children have
        // been forked.
        close(gate[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        auto s = openSettings(dir.path().string());
        // Each instance wrote a key of its own, so a missing number points to the very instance
        // whose write did not reach the file.
        for (int i = 0; i < kInstances; ++i) {
            EXPECT_EQ(s->getInt("instance." + std::to_string(i)), i)
                << "round " << round << ": " << readAll(dir.file("child" + std::to_string(i) + ".log"));
        }
        EXPECT_TRUE(brokenCopies(dir).empty()) << "round " << round;
        if (HasFailure()) break;
    }
}

// Sets a variable, or unsets it for a null value, for the length of a scope and then puts the
// earlier state back. An empty old_ means the variable was not set, which differs from being set
// to an empty string.
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        // The text is copied because the pointer from getenv may no longer be valid after setenv
        // or unsetenv.
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used here
    // do.
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDirectory, FollowsTheXdgRules) {
    // An absolute XDG_DATA_HOME wins. Unset, empty or relative, it gives way to HOME, and with
    // HOME empty or unset too the result is a folder relative to the working directory.
    struct Case {
        const char* xdgDataHome;
        const char* home;
        const char* expected;
    } cases[] = {
        {"/data/xdg", "/home/ada", "/data/xdg/lodestar"},
        {nullptr, "/home/ada", "/home/ada/.local/share/lodestar"},
        {"", "/home/ada", "/home/ada/.local/share/lodestar"},
        {"relative/path", "/home/ada", "/home/ada/.local/share/lodestar"},
        {nullptr, "", "./lodestar-data"},
        {nullptr, nullptr, "./lodestar-data"},
    };
    for (const auto& c : cases) {
        // Both guards end with each pass of the loop, so no case sees values left by the one
        // before.
        EnvironmentVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(engine::backends::defaultDataDirectory(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
