#pragma once
#include <string>
#include <vector>

namespace app {

// The folders that may hold the game's data, in the order they are tried: a Resources folder in
// the working folder or one or two above it (a build folder inside the source tree), the data
// installed beside the program (<prefix>/bin/lodestar finds <prefix>/share/lodestar), the folder
// the build was configured to install into, and last the source tree the program was built from.
std::vector<std::string> resourceCandidates(const std::string& programPath);

// The data folder: `given` when set, else the first candidate that holds the sprites; the source
// tree's when none does (its messages then name files there).
std::string findResources(const std::string& given, const std::string& programPath);

// The running program's own file, or empty when the system does not tell.
std::string currentProgramPath();

}  // namespace app
