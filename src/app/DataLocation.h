#pragma once
#include <string>
#include <vector>

namespace app {

// The folders that may hold the game's data, in the order they are tried. A build run from its own
// build tree takes the source tree's Resources; an installed program takes the data installed
// beside it (<prefix>/bin/lodestar finds <prefix>/share/lodestar, /usr/games/lodestar finds
// /usr/share/games/lodestar), then the folder the build was configured to install into. A build
// that is not a package may still fall back on its source tree last. The working folder is never
// looked at: a Resources folder there is only the game's data when --resources says so.
std::vector<std::string> resourceCandidates(const std::string& programPath);

// The data folder: `given` when set, else the first candidate that holds the sprites, else the one
// an installed game would have (its messages then name that folder).
std::string findResources(const std::string& given, const std::string& programPath);

// The running program's own file, or empty when the system does not tell.
std::string currentProgramPath();

}  // namespace app
