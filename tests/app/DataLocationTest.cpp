// Where the program looks for its data: the command line, a Resources folder where it is started,
// the data installed beside it.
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

TEST_F(DataLocationTest, AResourcesFolderWhereTheProgramStartsComesFirst) {
    fs::create_directories(tmp.path() / "elsewhere" / "Resources" / "Sprites");
    EXPECT_EQ(app::findResources("", program.string()), "Resources");
}

}  // namespace
