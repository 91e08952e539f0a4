// Opening web pages with the desktop's opener. The address goes to xdg-open as one argument of an
// argument vector, so no shell ever sees it. We do not wait for the opener (it may take a while to
// hand over to the browser); a small detached thread reaps it so no zombie is left behind.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <iostream>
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
            std::thread([pid] {
                int status = 0;
                while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
                }
            }).detach();
        } catch (const std::system_error&) {
            unreaped_.push_back(pid);  // no thread to spare: reaped on a later call instead
        }
        return true;
    }

    ~PosixPlatform() override { reapFinished(); }

private:
    void reapFinished() {
        std::erase_if(unreaped_, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
    }

    std::vector<pid_t> unreaped_;
};

}  // namespace

std::unique_ptr<Platform> createPlatform() { return std::make_unique<PosixPlatform>(); }

}  // namespace engine::backends
