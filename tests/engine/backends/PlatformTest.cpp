/*
 * Checks that launchUrl hands an address to xdg-open unchanged, reports a missing opener and
 * leaves no zombie behind, and that the clock and sleep agree with each other. The URL tests point
 * PATH at their own directory through Environment, which has to happen before the launch because
 * the child inherits it. The opener runs in another process, so its results are polled with
 * eventually() rather than read at once.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "TempDir.h"
#include "engine/backends/Backends.h"

namespace {

using backend_tests::readAll;
using backend_tests::TempDir;
namespace fs = std::filesystem;

// Sets a variable for the length of a scope, then puts the old value back or unsets it if there
// was none. Only the pointer to the name is kept, so the name must outlive the object.
class Environment {
public:
    Environment(const char* name, const std::string& value) : name_(name) {
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~Environment() {
        if (old_) setenv(name_, old_->c_str(), 1);
        else unsetenv(name_);
    }

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Waits (up to a generous limit) for something another process does.
template <class F>
bool eventually(F condition) {
    // 1000 waits of 10 ms give about ten seconds, with one more check after the last sleep.
    for (int i = 0; i < 1000; ++i) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Children of this process that have exited and not been reaped.
int zombieChildren() {
    int zombies = 0;
    const std::string me = std::to_string(getpid());
    for (auto& entry : fs::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::string stat = readAll((entry.path() / "stat").string());
        // The process name may itself contain brackets or spaces, so the last ')' is the one that
        // ends it. From "1234 (xdg-open) Z 1200" the state Z and the parent 1200 are read.
        auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        // After "pid (name) " come the state and the parent's pid.
        std::istringstream rest(stat.substr(close + 2));
        std::string state, parent;
        rest >> state >> parent;
        zombies += state == "Z" && parent == me;
    }
    return zombies;
}

class LaunchUrl : public testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(bin.path() / "bin");
        // A stand-in opener that writes down what it was given.
        std::string script = bin.write("bin/xdg-open",
                                       "#!/bin/sh\n"
                                       "printf '%s\\n' \"$#\" \"$1\" > \"$LODESTAR_TEST_OPENED.tmp\"\n"
                                       "mv \"$LODESTAR_TEST_OPENED.tmp\" \"$LODESTAR_TEST_OPENED\"\n");
        // Without the execute bit the script could not be run through PATH.
        chmod(script.c_str(), 0755);
    }
    TempDir bin;
};

TEST_F(LaunchUrl, PassesTheAddressAsOneArgumentWithoutAShell) {
    const std::string urls[] = {
        "https://example.test/level?world=2&stage=7",
        "https://example.test/$(touch pwned);`touch pwned`|'\"*",
        "http://example.test/a b\tc",
    };
    Environment path("PATH", (bin.path() / "bin").string() + ":/usr/bin:/bin");
    auto platform = engine::backends::createPlatform();
    for (std::size_t i = 0; i < std::size(urls); ++i) {
        // Each address gets its own file, so an earlier result cannot satisfy the wait. The script
        // renames a finished file into place, so once the name exists the content is complete.
        std::string out = bin.file("opened-" + std::to_string(i));
        Environment target("LODESTAR_TEST_OPENED", out);
        ASSERT_TRUE(platform->launchUrl(urls[i]));
        ASSERT_TRUE(eventually([&] { return fs::exists(out); })) << urls[i];
        EXPECT_EQ(readAll(out), "1\n" + urls[i] + "\n");
    }
    // A shell would have run the embedded touch and left this file in the working directory.
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(bin.file("pwned")));
    EXPECT_TRUE(eventually([] { return zombieChildren() == 0; })) << "the opener was not reaped";
}

TEST_F(LaunchUrl, FailsWhenThereIsNoOpener) {
    fs::create_directories(bin.path() / "empty");
    Environment path("PATH", (bin.path() / "empty").string());
    testing::internal::CaptureStderr();
    EXPECT_FALSE(engine::backends::createPlatform()->launchUrl("https://example.test/"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("xdg-open"), std::string::npos);
}

TEST(Clock, RunsForwardAndSleepsAtLeastTheTimeAsked) {
    double start = engine::backends::monotonicSeconds();
    engine::backends::sleepSeconds(0.02);
    double end = engine::backends::monotonicSeconds();
    // Allows one millisecond less than the 0.02 seconds asked for.
    EXPECT_GE(end - start, 0.019);
    engine::backends::sleepSeconds(-1);  // nothing to wait for
    EXPECT_GE(engine::backends::monotonicSeconds(), end);
}

}  // namespace
