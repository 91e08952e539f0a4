#include <iostream>

#include "app/Application.h"

int main(int argc, char** argv) {
    std::string error;
    auto cl = app::parseCommandLine(argc, argv, error);
    if (!cl) {
        std::cerr << "lodestar: " << error << "\n" << app::usageText();
        return 2;
    }
    return app::run(*cl);
}
