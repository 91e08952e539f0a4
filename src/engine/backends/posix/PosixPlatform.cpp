// Opening web pages with the desktop's opener. The address goes to xdg-open as one argument of an
// argument vector, so no shell ever sees it. We do not wait for the opener (it may take a while to
// hand over to the browser); a small detached thread reaps it so no zombie is left behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <memory>
#include <system_error>
#include <thread>
#include <vector>

#include "../Backends.h"

extern char** environ;

namespace engine::backends {
namespace {

class PosixPlatform : public Platform {
public:
    bool launchUrl(const std::string& url) override {
        posix_spawn_file_actions_t actions;
        posix_spawnattr_t attr;
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attr);
        // The opener reads nothing from us; it gets default signal handling and an empty mask
        // whatever the game has set up for itself.
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        sigset_t none, all;
        sigemptyset(&none);
        sigfillset(&all);
        posix_spawnattr_setsigmask(&attr, &none);
        posix_spawnattr_setsigdefault(&attr, &all);
        posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        std::string program = "xdg-open";
        std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
        pid_t pid = -1;
        int rc = posix_spawnp(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
        posix_spawnattr_destroy(&attr);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) {
            std::cerr << "[error] could not start " << program << " for " << url << ": " << std::strerror(rc)
                      << "\n";
            return false;
        }
        reapFinished();
        try {
            // xdg-open exits with an error when it finds nothing to show the page with; the
            // game hears of it on its next question.
            std::thread([pid, failed = failed_] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
                if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ++*failed;
            }).detach();
        } catch (const std::system_error&) {
            unreaped_.push_back(pid);  // no thread to spare: reaped on a later call instead
        }
        return true;
    }

    int takeFailedLaunches() override {
        reapFinished();
        return failed_->exchange(0);
    }

    ~PosixPlatform() override { reapFinished(); }

private:
    void reapFinished() {
        std::erase_if(unreaped_, [this](pid_t pid) {
            int status = 0;
            const pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid && (!WIFEXITED(status) || WEXITSTATUS(status) != 0)) ++*failed_;
            return done != 0;
        });
    }

    std::vector<pid_t> unreaped_;
    // Shared with the reaper threads, which may outlive the platform.
    std::shared_ptr<std::atomic<int>> failed_ = std::make_shared<std::atomic<int>>(0);
};

}  // namespace

std::unique_ptr<Platform> createPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace engine::backends
