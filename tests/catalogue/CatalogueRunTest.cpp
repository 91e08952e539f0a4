// The program as a whole and the network: without a catalogue address a run sends nothing at all.
// Every web proxy variable points at a server of the test, so any request the program made, to
// whatever host, would arrive there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "support/Lodestar.h"
#include "support/LoopbackServer.h"

namespace fs = std::filesystem;

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

struct CatalogueRunTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lodestar-catalogue-" + std::to_string(::getpid()));
    LoopbackServer proxy;
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const char* name) { return (dir / name).string(); }
    std::string environment() const {
        const std::string at = "http://127.0.0.1:" + std::to_string(proxy.port());
        return "env -u no_proxy -u NO_PROXY http_proxy=" + at + " https_proxy=" + at + " HTTPS_PROXY=" + at +
               " ALL_PROXY=" + at + " all_proxy=" + at;
    }
};

TEST_F(CatalogueRunTest, WithNoAddressAWholeRunSendsNoRequest) {
    auto r = lodestar("--headless --frames 900 --seed 5 --data-dir " + p("data") + " --dump-state " + p("end.json"),
                      environment());
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(nlohmann::json::parse(readFile(dir / "end.json"))["downloads"], 0);
    EXPECT_TRUE(proxy.requests().empty()) << proxy.requests().front();
}

}  // namespace
