// The program as a whole and the network. Every web proxy variable points at a server of the test,
// so any request the program makes, to whatever host, arrives there: without a catalogue address
// a whole run sends nothing, and with one the panel fills from what that server answers.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/Lodestar.h"
#include "support/LoopbackServer.h"
#include "support/TestImages.h"

namespace fs = std::filesystem;

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

struct CatalogueRunTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lodestar-catalogue-" + std::to_string(::getpid()));
    LoopbackServer proxy;

    void SetUp() override {
        fs::create_directories(dir / "bin");
        // A stand-in for the desktop's page opener: it notes what it was given. The game does not
        // wait for its opener, so the note may come after the game has ended; it appears whole, as
        // the stand-in's last act, and the test waits for it.
        const std::string opener = (dir / "bin" / "xdg-open").string();
        const std::string note = (dir / "opened").string();
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" > \"" << note << ".$$\" && mv \"" << note << ".$$\" \""
                              << note << "\"\n";
        chmod(opener.c_str(), 0755);
    }
    // What the stand-in opener was given, once it has finished ("" when it was not called within
    // `seconds`).
    std::string opened(double seconds) const {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!fs::exists(dir / "opened") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return readFile(dir / "opened");
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const char* name) { return (dir / name).string(); }
    std::string environment() const {
        const std::string at = "http://127.0.0.1:" + std::to_string(proxy.port());
        return "env -u no_proxy -u NO_PROXY PATH=" + (dir / "bin").string() + ":/usr/bin:/bin http_proxy=" + at +
               " https_proxy=" + at + " HTTPS_PROXY=" + at + " ALL_PROXY=" + at + " all_proxy=" + at;
    }
    // An input script that taps "more" at `frame`: where the home menu shows it on this screen.
    std::string tapMore(int frame) {
        auto r = lodestar("--headless --scene HomeScene --frames 90 --data-dir " + p("probe") + " --dump-state " +
                          p("probe.json"));
        EXPECT_EQ(r.status, 0) << r.output;
        const auto probe = nlohmann::json::parse(readFile(dir / "probe.json"));
        for (auto& o : probe["objects"])
            if (o["name"] == "more") {
                // 480 x 800 pixels show x -3..3 and y 5..-5.
                const float x = (o["world"][0].get<float>() + 3) * 80, y = (5 - o["world"][1].get<float>()) * 80;
                std::ofstream(p("more.txt")) << frame << " press " << x << " " << y << "\n"
                                             << frame + 2 << " release " << x << " " << y << "\n";
            }
        return p("more.txt");
    }
};

TEST_F(CatalogueRunTest, WithNoAddressAWholeRunSendsNoRequest) {
    // From the splash to the home menu, where "more" opens the store page instead.
    const std::string script = tapMore(500);
    auto r = lodestar("--frames 900 --headless --seed 5 --input " + script + " --data-dir " + p("data") +
                          " --dump-state " + p("end.json"),
                      environment());
    ASSERT_EQ(r.status, 0) << r.output;
    auto end = nlohmann::json::parse(readFile(dir / "end.json"));
    EXPECT_EQ(end["scene"], "HomeScene");
    EXPECT_EQ(end["downloads"], 0);
    EXPECT_NE(opened(30).find("/store/apps/developer"), std::string::npos) << r.output;
    EXPECT_TRUE(proxy.requests().empty()) << proxy.requests().front();
}

TEST_F(CatalogueRunTest, WithAnAddressTheCatalogueComesThroughTheSameNetwork) {
    proxy.route("http://games.example/catalogue.json",
                {200, R"({"datas": [{"id": 1, "title": "Far Away", "url": "https://games.example/1",
                                     "icon": "http://games.example/1.png"}]})"});
    proxy.route("http://games.example/1.png", {200, pngBytes(32, 32), "image/png"});
    const std::string script = tapMore(120);
    // Headless frames run much faster than the network answers: enough of them for it to.
    auto r = lodestar("--headless --scene HomeScene --frames 600000 --input " + script +
                          " --catalogue http://games.example/catalogue.json --data-dir " + p("data") + " --dump-state " +
                          p("end.json"),
                      environment());
    ASSERT_EQ(r.status, 0) << r.output;
    auto end = nlohmann::json::parse(readFile(dir / "end.json"));
    EXPECT_EQ(end["downloads"], 2);
    EXPECT_EQ(proxy.requests().size(), 2u);
    bool titled = false, icon = false;
    for (auto& o : end["objects"]) {
        titled |= o["text"] == "Far Away";
        icon |= o["name"] == "icon" && o["sprite"].is_string() && o["sprite"].get<std::string>().rfind("download:", 0) == 0;
    }
    EXPECT_TRUE(titled && icon) << r.output;
}

}  // namespace
