#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <fstream>

#include "TempDir.h"
#include "engine/backends/Backends.h"

namespace {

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
    s->remove("never there");

    EXPECT_TRUE(fs::exists(dir.path() / "settings.db"));
}

TEST(SqliteSettings, KeysAndValuesAreStoredVerbatim) {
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
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child writes and dies without closing anything.
        auto s = openSettings(dir.path().string());
        s->setInt("coins", 25);
        s->setString("world", "second");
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
    void (*spoil)(const std::string& path);
};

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
         std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096 * 2);
         f << std::string(4096 * 3, '\xAB');
     }},
    {"truncated", [](const std::string& path) {
         fillStore(fs::path(path).parent_path().string());
         fs::resize_file(path, 1500);
     }},
};

void PrintTo(const Spoiler& s, std::ostream* out) { *out << s.name; }

class DamagedSettingsFile : public testing::TestWithParam<Spoiler> {};

TEST_P(DamagedSettingsFile, IsSetAsideAndAFreshStoreWorks) {
    TempDir dir;
    const std::string db = dir.file("settings.db");
    GetParam().spoil(db);
    const std::string spoiled = readAll(db);
    ASSERT_FALSE(spoiled.empty());

    {
        auto s = openSettings(dir.path().string());
        s->setInt("fresh", 3);
        EXPECT_EQ(s->getInt("fresh"), 3);
        EXPECT_EQ(s->getString("level.1"), std::nullopt);
    }

    std::vector<fs::path> asides;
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
                             std::string n = test.param.name;
                             for (auto& c : n) if (c == ' ') c = '_';
                             return n;
                         });

TEST(SqliteSettings, AFolderThatCannotBeMadeStillGivesAWorkingStore) {
    TempDir dir;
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
    openSettings(nested)->setInt("x", 1);
    EXPECT_TRUE(fs::exists(nested + "/settings.db"));
    EXPECT_EQ(openSettings(nested)->getInt("x"), 1);
}

class EnvironmentVariable {
public:
    EnvironmentVariable(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) setenv(name, value, 1);
        else unsetenv(name);
    }
    ~EnvironmentVariable() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

TEST(DefaultDataDirectory, FollowsTheXdgRules) {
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
        EnvironmentVariable xdg("XDG_DATA_HOME", c.xdgDataHome);
        EnvironmentVariable home("HOME", c.home);
        EXPECT_EQ(engine::backends::defaultDataDirectory(), c.expected)
            << "XDG_DATA_HOME=" << (c.xdgDataHome ? c.xdgDataHome : "(unset)")
            << " HOME=" << (c.home ? c.home : "(unset)");
    }
}

}  // namespace
