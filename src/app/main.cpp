#include <malloc.h>

#include <iostream>

#include "app/Application.h"

int main(int argc, char** argv) {
    // One malloc arena for every thread: what the raster workers make is freed on the game thread,
    // and in an arena of their own it would stay resident.
    mallopt(M_ARENA_MAX, 1);
    std::string error;
    auto cl = app::parseCommandLine(argc, argv, error);
    if (!cl) {
        std::cerr << "lodestar: " << error << "\n" << app::usageText();
        return 2;
    }
    return app::run(*cl);
}
