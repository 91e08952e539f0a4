#include <malloc.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <new>

#include "app/Application.h"

namespace {

// Out of memory, on any thread: one message and the documented status instead of an abort. The
// message is written without asking for memory; what is saved is safe, every write being a
// transaction.
[[noreturn]] void outOfMemory() {
    constexpr char kMessage[] =
        "lodestar: out of memory: the game could not get the memory it needed and stops (what was saved is kept)\n";
    [[maybe_unused]] auto written = ::write(STDERR_FILENO, kMessage, sizeof kMessage - 1);
    std::_Exit(app::kOutOfMemoryStatus);
}

std::terminate_handler standardTerminate = nullptr;

// An allocation failure thrown past every handler (not by operator new, which calls outOfMemory
// itself) ends the same way; anything else is reported and aborts as before.
void uncaught() {
    if (auto e = std::current_exception()) {
        try {
            std::rethrow_exception(e);
        } catch (const std::bad_alloc&) {
            outOfMemory();
        } catch (...) {
        }
    }
    if (standardTerminate) standardTerminate();
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    // One malloc arena for every thread: what the raster workers make is freed on the game thread,
    // and in an arena of their own it would stay resident.
    mallopt(M_ARENA_MAX, 1);
    std::set_new_handler(outOfMemory);
    standardTerminate = std::set_terminate(uncaught);
    std::string error;
    auto cl = app::parseCommandLine(argc, argv, error);
    if (!cl) {
        std::cerr << "lodestar: " << error << "\n" << app::usageText();
        return 2;
    }
    try {
        return app::run(*cl);
    } catch (const std::bad_alloc&) {
        outOfMemory();
    }
}
