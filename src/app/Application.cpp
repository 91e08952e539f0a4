#include "app/Application.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "app/FrameLoop.h"
#include "app/RunOutput.h"
#include "app/Session.h"

#ifndef LODESTAR_VERSION
#define LODESTAR_VERSION "dev"
#endif

namespace app {

namespace {

// A window session ends the moment it is over. What it keeps is written by now (the settings
// store commits every write as it is made, the recording has its end line, dumps and screenshots
// are out), while an orderly teardown (joining the art, drawing and sound threads, closing the
// display) waits on every one of those threads: on a loaded machine, seconds after the window
// should have gone. Sanitizer builds take the orderly way, so that what leaks is still found.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
constexpr bool kSanitized = __has_feature(address_sanitizer);
#else
constexpr bool kSanitized = false;
#endif

void leaveAtOnce(int code) {
    if (kSanitized) return;
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

// A run in three parts: the session set up, its frames, and what it writes out at the end.
int run(const CommandLine& cl) {
    const double startedAt = engine::backends::monotonicSeconds();
    if (cl.help) {
        std::cout << usageText();
        return 0;
    }
    if (cl.version) {
        std::cout << "lodestar " << LODESTAR_VERSION << "\n";
        return 0;
    }
    Session session;
    if (int status = session.open(cl); status != Session::kReady) return status;
    RunOutput output(cl, startedAt);
    if (!output.open()) return 2;
    FrameLoop loop(cl, session, output);
    if (!loop.run()) return 1;
    loop.finish();
    if (!output.finish(*session.engine, session.window.get())) return 1;
    const int code = loop.exitStatus();
    if (session.window) {
        // The engine is not torn down, so the settings store's last try at what it could not save
        // yet (a locked or read-only store) is made here.
        session.engine->settings().atomically([] {});
        leaveAtOnce(code);
    }
    return code;
}

}  // namespace app
