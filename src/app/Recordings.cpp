/*
 * Carries the launch options of a session into a recording and back, and names the files of kept
 * recordings. The writer and the reader share nothing but the option names and the kind of each
 * value: null for a flag, a number for the level, a text for the others. An option added to one
 * has to be added to the other, or a replay starts differently from its session.
 */
#include "app/Recordings.h"

#include <ctime>
#include <filesystem>
#include <iostream>

#include "engine/DataFile.h"
#include "progress/DataLoader.h"

namespace app {

// Writes only what was set. What is left out comes back as the default, because launchOptionsOf
// starts from empty options.
std::vector<engine::Recording::Option> recordedOptions(const game::LaunchOptions& launch) {
    std::vector<engine::Recording::Option> out;
    if (!launch.scene.empty()) out.push_back({"scene", launch.scene});
    if (launch.levelGiven) out.push_back({"level", launch.level});
    if (!launch.map.empty()) out.push_back({"map", launch.map});
    if (launch.classic) out.push_back({"classic", nullptr});
    if (!launch.boardText.empty()) out.push_back({"board", launch.boardText});
    if (launch.autoplay) out.push_back({"autoplay", nullptr});
    if (launch.greedy) out.push_back({"greedy", nullptr});
    if (launch.player) out.push_back({"player", nullptr});
    // The optional being set is what counts, so an empty catalogue text is recorded too and comes
    // back as set.
    if (launch.catalogue) out.push_back({"catalogue", *launch.catalogue});
    // The language the texts were in follows from these and the setting (recorded as read).
    if (!launch.language.empty()) out.push_back({"lang", launch.language});
    if (!launch.systemLanguage.empty()) out.push_back({"system-language", launch.systemLanguage});
    // What the game is told about its run, which a replay repeats whatever it runs in.
    if (launch.headless) out.push_back({"headless", nullptr});
    return out;
}

bool launchOptionsOf(const engine::Recording& recording, const std::string& runningVersion,
                     game::LaunchOptions& launch, std::string& error) {
    // Clears whatever the caller had in it, so the command line's own start options do not mix
    // with the recorded ones. After a failure it may be partly filled.
    launch = {};
    std::size_t leftOut = 0;
    for (auto& [name, value, line] : recording.options()) {
        const std::string option = "option " + engine::quoted(name);
        // Returns false so that a check can set the message and leave in one statement. The line
        // is captured by name because a structured binding cannot be captured implicitly before
        // C++20.
        auto bad = [&, &line = line](const std::string& what) {
            error = recording.fileName() + ":" + std::to_string(line) + ": " + option + " " + what;
            return false;
        };
        const bool flag = value.is_null();
        if (name == "lang" || name == "system-language") {
            // Only ever read as a language code: a text that is none gives English.
            if (!value.is_string()) return bad("needs a text");
            (name == "lang" ? launch.language : launch.systemLanguage) = value.get<std::string>();
        } else if (name == "scene" || name == "map" || name == "board") {
            if (!value.is_string()) return bad("needs a text");
            (name == "scene" ? launch.scene : name == "map" ? launch.map : launch.boardText) = value.get<std::string>();
            // The board's text is in the recording itself, so this is a description of where it
            // came from and not a path to open.
            if (name == "board") launch.boardFile = recording.fileName() + " (its start position)";
        } else if (name == "catalogue") {
            if (!value.is_string()) return bad("needs a text");
            launch.catalogue = value.get<std::string>();
        } else if (name == "level") {
            // The bounds of --level: the level record a play starts from.
            if (!value.is_number_integer() || value.get<std::int64_t>() < 1 ||
                value.get<std::int64_t>() > DataLoader::kLevels)
                return bad("needs a level number from 1 to " + std::to_string(DataLoader::kLevels) + ", not " +
                           engine::quoted(value.dump()));
            // The range was checked on 64 bits, so a huge number is refused above instead of being
            // cut down to an int that might pass.
            launch.level = value.get<int>();
            launch.levelGiven = true;
        } else if (name == "classic" || name == "autoplay" || name == "greedy" || name == "player" ||
                   name == "headless") {
            if (!flag) return bad("takes no value");
            (name == "classic"    ? launch.classic
             : name == "autoplay" ? launch.autoplay
             : name == "greedy"   ? launch.greedy
             : name == "player"   ? launch.player
                                  : launch.headless) = true;
        } else if (recording.version() == runningVersion) {
            // A recording of this same version should hold no option this version cannot read, so
            // it is an error here. Other versions' unknown options are skipped, and the first ten
            // are named: with 13 of them, ten get a line each and the closing note says 3 more.
            return bad("is not known");
        } else if (++leftOut <= 10) {
            std::cerr << "lodestar: " << recording.fileName() << ":" << line << ": " << option
                      << " is not known to this version; left out\n";
        }
    }
    if (leftOut > 10)
        std::cerr << "lodestar: " << recording.fileName() << ": " << leftOut - 10 << " more options left out\n";
    return true;
}

std::string newRecordingPath(const std::string& dataDir, std::string& error) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(dataDir) / "recordings";
    std::error_code ec;
    // A folder that already exists is no error, so ec is set only when there is none to write
    // into.
    fs::create_directories(dir, ec);
    if (ec) {
        error = dir.string() + ": cannot make the folder (" + ec.message() + ")";
        return "";
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // Two keeps within a second get their own files.
    const std::string name = std::string("recording-") + stamp;
    fs::path path = dir / (name + ".txt");
    // The first name has no number, then come -2, -3 and so on. The file is not created here, so
    // the name is free only as of this check. An error from exists() counts as not there and ends
    // the loop.
    for (int n = 2; fs::exists(path, ec); ++n) path = dir / (name + "-" + std::to_string(n) + ".txt");
    return path.string();
}

}  // namespace app
