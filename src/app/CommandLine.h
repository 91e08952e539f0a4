#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "scenes/Launch.h"

namespace app {

struct CommandLine {
    bool headless = false;
    std::optional<std::uint64_t> frames;  // stop after this many frames
    bool untilEnd = false;                // stop as soon as the play is won or lost
    bool stats = false;                   // print the frame figures at the end
    std::uint64_t statsFrom = 0;          // of the frames from this one on
    std::string renderer;                 // "software", "gpu" or "" (the machine decides)
    std::uint32_t seed = 0;
    bool seedGiven = false;
    std::string inputScript;
    std::string dumpState;
    std::uint64_t dumpEvery = 0;
    std::string screenshot;
    float density = 1.0f;
    int windowWidth = 0, windowHeight = 0;  // --window-size; 0: the default
    std::string dataDir;
    std::string resourcesDir;
    std::string contactSheet;
    std::string record;  // write the session as a recording
    std::string replay;  // replay a recording instead of playing
    bool help = false;
    bool version = false;
    game::LaunchOptions launch;
};

// The exit status of a run that ran out of memory (the others are in usageText()).
constexpr int kOutOfMemoryStatus = 5;

// Parses argv; on failure returns nullopt with `error` naming the option and the problem.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
const char* usageText();

}  // namespace app
