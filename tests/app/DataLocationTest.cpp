// Where the program looks for its data: the command line, the data installed beside it, the source
// tree for a build run from the tree, and never a Resources folder where it happens to be started.
#include <gtest/gtest.h>
#include <unistd.h>

#include "app/DataLocation.h"
#include "engine/backends/TempDir.h"

namespace fs = std::filesystem;

namespace {

struct DataLocationTest : ::testing::Test {
    backend_tests::TempDir tmp;
    fs::path startedIn = fs::current_path();
    fs::path program = tmp.path() / "prefix" / "bin" / "lodestar";
    fs::path installed = tmp.path() / "prefix" / "share" / "lodestar";

    void SetUp() override {
        fs::create_directories(program.parent_path());
        fs::create_directories(installed / "Sprites");
        fs::create_directories(tmp.path() / "elsewhere");
        fs::current_path(tmp.path() / "elsewhere");
    }
    void TearDown() override { fs::current_path(startedIn); }
};

TEST_F(DataLocationTest, AnInstalledProgramFindsTheDataBesideIt) {
    EXPECT_EQ(fs::path(app::findResources("", program.string())), installed);
    EXPECT_EQ(app::findResources("/given", program.string()), "/given");
}

// A Resources folder where the program is started is somebody else's business: the installed game
// keeps to its own data, and --resources is the way to play from another folder.
TEST_F(DataLocationTest, AResourcesFolderWhereTheProgramStartsIsNotTaken) {
    fs::create_directories(tmp.path() / "elsewhere" / "Resources" / "Sprites");
    EXPECT_EQ(fs::path(app::findResources("", program.string())), installed);
    for (const std::string& candidate : app::resourceCandidates(program.string()))
        EXPECT_TRUE(fs::path(candidate).is_absolute()) << candidate;
}

// The program built in its tree runs on the tree's data, whatever is installed.
TEST_F(DataLocationTest, ABuildRunFromItsTreeTakesTheTreesData) {
    EXPECT_EQ(app::findResources("", LODESTAR_BINARY), LODESTAR_SOURCE_RESOURCES);
}

}  // namespace
