// The settings store shared: read-change-writes made as one transaction, by several copies of the
// game at once, and a store that another program holds locked, which is tried again until saving
// works and loses nothing the session changed meanwhile.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <stdexcept>

#include "ChildProcess.h"
#include "TempDir.h"
#include "engine/Api.h"
#include "engine/backends/Backends.h"

namespace {

using backend_tests::ForeignLock;
using backend_tests::inChild;
using backend_tests::TempDir;
using engine::SettingsStore;
using engine::backends::openSettings;

struct Backend {
    const char* name;
    std::unique_ptr<SettingsStore> (*open)(const TempDir& dir);
    bool durable;  // a store opened again on the same folder sees what was kept
};

const Backend kBackends[] = {
    {"memory", [](const TempDir&) -> std::unique_ptr<SettingsStore> { return std::make_unique<engine::MemorySettings>(); },
     false},
    {"sqlite", [](const TempDir& d) { return openSettings(d.path().string()); }, true},
};

void PrintTo(const Backend& b, std::ostream* out) { *out << b.name; }

class EveryStore : public testing::TestWithParam<Backend> {};

TEST_P(EveryStore, AChangeIsOneTransactionThatNestsAndKeepsNothingWhenItThrows) {
    TempDir dir;
    auto s = GetParam().open(dir);
    s->setInt("coins", 1);
    s->atomically([&] {
        s->setInt("coins", s->getInt("coins").value_or(0) + 1);
        s->atomically([&] { s->setString("world", "second"); });
    });
    EXPECT_THROW(s->atomically([&] {
        s->setInt("coins", 99);
        s->remove("world");
        s->atomically([&] { s->setString("new", "never kept"); });
        throw std::runtime_error("the change fails half-way");
    }),
                 std::runtime_error);
    for (int pass = 0; pass < (GetParam().durable ? 2 : 1); ++pass) {
        SCOPED_TRACE(pass ? "opened again" : "the same store");
        if (pass) s = GetParam().open(dir);
        EXPECT_EQ(s->getInt("coins"), 2);
        EXPECT_EQ(s->getString("world"), "second");
        EXPECT_EQ(s->getRaw("new"), std::nullopt);
    }
}

TEST_P(EveryStore, WhatIsStoredReadsRawWhateverItsKind) {
    TempDir dir;
    auto s = GetParam().open(dir);
    s->setInt("page", -12);
    s->setString("name", "Ada");
    EXPECT_EQ(s->getRaw("page"), "-12");
    EXPECT_EQ(s->getRaw("name"), "Ada");
    EXPECT_EQ(s->getRaw("absent"), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Backends, EveryStore, testing::ValuesIn(kBackends),
                         [](const auto& test) { return std::string(test.param.name); });

// A row written by something other than the game, of a kind the game never writes, is there (so
// nothing takes it for an empty place to write into) but is no string and no integer.
TEST(SqliteSettings, ARowOfAnotherKindIsThereButIsNoStringOrNumber) {
    TempDir dir;
    openSettings(dir.path().string())->setString("DATA", "<SettingsSerializer/>");
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(dir.file("settings.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "UPDATE settings SET kind = 'blob' WHERE key = 'DATA'", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    auto s = openSettings(dir.path().string());
    EXPECT_EQ(s->getString("DATA"), std::nullopt);
    EXPECT_EQ(s->getInt("DATA"), std::nullopt);
    EXPECT_EQ(s->getRaw("DATA"), "<SettingsSerializer/>");
}

// Copies of the game started together, each adding to one stored value many times: every addition
// is kept, because each is one transaction.
TEST(SqliteSettings, CopiesChangingOneValueAtOnceLoseNoChange) {
    constexpr int kCopies = 8, kChanges = 25;
    TempDir dir;
    openSettings(dir.path().string())->setInt("count", 0);
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < kCopies; ++i) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(gate[1]);
            char c;
            (void)!read(gate[0], &c, 1);  // all start when the gate closes
            auto s = openSettings(dir.path().string());
            for (int n = 0; n < kChanges; ++n)
                s->atomically([&] { s->setInt("count", s->getInt("count").value_or(-1000) + 1); });
            _exit(0);
        }
        children.push_back(child);
    }
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(openSettings(dir.path().string())->getInt("count"), kCopies * kChanges);
}

// Another program holds the store locked while the session changes it: the change is made in memory
// at once, and made again in the file, against what the other program wrote there meanwhile, by the
// next write after the lock is gone, or at the end of the session.
struct Lock {
    const char* name;
    ForeignLock::Kind kind;
    bool atStart;      // taken before the session opens the store, else while it plays
    bool byNextWrite;  // the kept change reaches the file with the next write, else at the end
    const char* first; // the message when saving stops
};

const Lock kLocks[] = {
    {"locked at start", ForeignLock::Kind::Exclusive, true, true,
     "cannot be written: another program is holding it locked. Your saved progress shows"},
    {"locked while playing", ForeignLock::Kind::Writer, false, true,
     "now: another program is holding it locked. This session's progress is kept"},
    {"locked until the end of the session", ForeignLock::Kind::Writer, false, false,
     "now: another program is holding it locked. This session's progress is kept"},
};

void PrintTo(const Lock& l, std::ostream* out) { *out << l.name; }

class LockedStore : public testing::TestWithParam<Lock> {};

TEST_P(LockedStore, IsTriedAgainAndTheChangesMadeMeanwhileReachTheFile) {
    const Lock& c = GetParam();
    TempDir dir;
    openSettings(dir.path().string())->setString("DATA", "saved progress");
    const std::string db = dir.file("settings.db");
    auto run = inChild([&] {
        std::unique_ptr<ForeignLock> lock;
        if (c.atStart) lock = std::make_unique<ForeignLock>(db, c.kind);
        engine::Engine eng;
        eng.setSettings(openSettings(dir.path().string()));
        if (!c.atStart) lock = std::make_unique<ForeignLock>(db, c.kind);
        if (!lock->held()) return 10;
        using engine::Settings;
        if (Settings::GetString("DATA") != "saved progress") return 11;  // what is saved still shows
        // A best that only grows and a count of wins: the session's own now, merged with the other
        // program's (best 900, 10 wins) once the change reaches the file.
        Settings::Atomically([] {
            Settings::SetInt("best", std::max(Settings::GetInt("best", 0), 500));
            Settings::SetInt("wins", Settings::GetInt("wins", 0) + 1);
        });
        if (Settings::GetInt("best") != 500 || Settings::GetInt("wins") != 1) return 12;
        lock->release();
        if (c.byNextWrite) {
            Settings::SetString("world", "second");
            if (Settings::GetInt("best") != 900 || Settings::GetInt("wins") != 11) return 13;
        }
        return 0;  // the session ends
    });
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_NE(run.errors.find(c.first), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("saving to " + db + " works again"), std::string::npos) << run.errors;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 2) << run.errors;

    auto s = openSettings(dir.path().string());
    EXPECT_EQ(s->getInt("best"), 900);
    EXPECT_EQ(s->getInt("wins"), 11);
    EXPECT_EQ(s->getString("DATA"), "saved progress");
    EXPECT_EQ(s->getString("world"), c.byNextWrite ? std::optional<std::string>("second") : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Locks, LockedStore, testing::ValuesIn(kLocks), [](const auto& test) {
    std::string n = test.param.name;
    for (auto& ch : n)
        if (ch == ' ') ch = '_';
    return n;
});

}  // namespace
