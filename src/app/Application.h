#pragma once
#include "app/CommandLine.h"

namespace app {

// Runs the program as the command line asks; returns the process exit status.
int run(const CommandLine& cl);

}  // namespace app
