#pragma once
#include <string>
#include <vector>

#include "engine/Recording.h"
#include "scenes/Launch.h"

namespace app {

// How a session started, as a recording keeps it: the start options and the run's mode.
std::vector<engine::Recording::Option> recordedOptions(const game::LaunchOptions& launch);

// The launch options of a recording's session; false with `error` naming the file and the line's
// option. Options another version wrote and this one does not know are left out with a note.
bool launchOptionsOf(const engine::Recording& recording, const std::string& runningVersion,
                     game::LaunchOptions& launch, std::string& error);

// A new file name for a recording kept with F9: DIR/recordings/recording-YYYYMMDD-HHMMSS.txt (the
// folder is made when missing); "" with `error` when the folder cannot be made.
std::string newRecordingPath(const std::string& dataDir, std::string& error);

}  // namespace app
