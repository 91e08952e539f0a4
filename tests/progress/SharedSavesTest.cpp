// Copies of the real program started together on one data folder, each winning a different level
// with the greedy bot: the saved list keeps every win and every level each win opens. The copies
// seed the fresh store at the same moment too. bench/shared_saves.py runs fifty.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/backends/Backends.h"
#include "progress/PlayerListXml.h"
#include "support/Lodestar.h"

namespace fs = std::filesystem;

namespace {

TEST(SharedSaves, CopiesWinningAtTheSameTimeKeepEveryWin) {
    constexpr int kCopies = 8;  // levels 1-8, each won by its seed well within the frames given
    const fs::path dir = fs::temp_directory_path() / ("lodestar-shared-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string data = (dir / "data").string();
    std::string all = "(";
    for (int level = 1; level <= kCopies; ++level) {
        const std::string name = (dir / std::to_string(level)).string();
        all += "(" + std::string(LODESTAR_BINARY) + " --headless --autoplay=greedy --frames 9000 --level " +
               std::to_string(level) + " --seed " + std::to_string(level) + " --data-dir " + data + " >" + name +
               ".log 2>&1; echo $? >" + name + ".status) & ";
    }
    ASSERT_EQ(std::system((all + "wait)").c_str()), 0);

    for (int level = 1; level <= kCopies; ++level) {
        SCOPED_TRACE("the copy that played level " + std::to_string(level));
        const fs::path name = dir / std::to_string(level);
        EXPECT_EQ(lodestar_tests::readFile(name.string() + ".status"), "0\n");
        EXPECT_EQ(lodestar_tests::readFile(name.string() + ".log"), "") << "nothing to report";
    }
    const auto text = engine::backends::openSettings(data)->getString("DATA");
    ASSERT_TRUE(text);
    const PlayerListXml::Reading saved = PlayerListXml::Read(*text, "SettingsSerializer");
    ASSERT_EQ(saved.error, "");
    ASSERT_GE(saved.records.size(), 297u);
    for (int level = 1; level <= kCopies; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Player& won = *saved.records[level - 1];
        EXPECT_GE(won.Stars, 1);
        EXPECT_GT(won.HightScore, 0);
        EXPECT_TRUE(won.UnLocked);
        EXPECT_TRUE(saved.records[level]->UnLocked) << "the level it opens";
    }
    fs::remove_all(dir);
}

}  // namespace
