/*
 * Turns the program's arguments into a CommandLine, or into one error message. A single pass from
 * left to right fills in the fields, with options that take a value consuming the argument after
 * them. Rules that involve two options are checked after the pass, so the order in which options
 * are typed does not matter to them. The first failure ends the parse with no result and the
 * reason in error. Files and folders named here are not opened; that is left to the code that uses
 * them.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstring>

#include "engine/DataFile.h"
#include "engine/Services.h"
#include "progress/DataLoader.h"

namespace app {

namespace {

// True when the whole text is one number that fits T. from_chars takes no leading space or plus
// sign, and no minus for unsigned types; empty and overflowing text fail too. With "12x" out is
// already 12 when the leftover character makes the result false, so callers must not use out after
// a failure.
template <class T>
bool parseNumber(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    return ec == std::errc() && ptr == end;
}

// Window and screenshot sides: small enough for a picture in memory, large enough for any display.
constexpr int kMinWindowSide = 16;
constexpr int kMaxWindowSide = 8192;

// "1080x1920" -> 1080, 1920.
bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x, so "1080x1920x2" leaves "1920x2" as the height, which parseNumber
    // refuses. A missing side, as in "x800", fails in the same way, and a capital X is not a
    // separator.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!parseNumber(w.c_str(), width) || !parseNumber(h.c_str(), height)) return false;
    // Both bounds are inclusive, so 16x8192 passes and 15x800 does not. Negative sides parse as
    // numbers and are stopped here.
    return width >= kMinWindowSide && width <= kMaxWindowSide && height >= kMinWindowSide && height <= kMaxWindowSide;
}

}  // namespace

// One string literal with static lifetime, so the caller frees nothing. The limits in it are plain
// text, while the parser checks against DataLoader::kLevels and its own density bounds: a change
// to either has to be copied here by hand.
const char* usageText() {
    return "Usage: lodestar [options]\n"
           "  (no options)        play in a window, from the splash screen and the home menu\n"
           "  --headless          no window and no sound; fixed 1/60 s steps\n"
           "  --frames N          stop after N frames (headless default: 600; 0 in a window: until closed)\n"
           "  --until-end         stop in the frame the play is won or lost (with --frames as a cap), before\n"
           "                      the end screen opens: nothing of that play is saved\n"
           "  --stats             print frame counts and frame work figures at the end (F3 shows them live)\n"
           "  --stats-from N      with --stats: count the frames from frame N on\n"
           "  --renderer R        draw a window with R: software or gpu (default: SDL_RENDER_DRIVER, else\n"
           "                      gpu when the machine has one)\n"
           "  --seed S            random seed; a run is reproducible from seed and input\n"
           "  --scene NAME        start at a scene (Loading, HomeScene, WorldSelect, MapSelect, PlayScene)\n"
           "  --level L           the level record to play, 1 to 297 (with --map: its number, default 1)\n"
           "  --map NAME          play the level file Resources/Maps/NAME in level mode\n"
           "  --classic           play classic mode\n"
           "  --board FILE        start position of the first fill (9 lines of 7 jewel types, 3b/3r/3c/3t, or '.')\n"
           "  --autoplay          a bot plays every hint as soon as it is found (also --autoplay=hint)\n"
           "  --autoplay=greedy   a stronger bot: of every legal swap it plays the one that does most\n"
           "  --input FILE        scripted pointer and back-key events by frame\n"
           "  --record FILE       write the session as a recording (start, frame times, input)\n"
           "  --replay FILE       replay a recording frame by frame (with --headless: without a window)\n"
           "  --dump-state FILE   write the game state as JSON at the end\n"
           "  --dump-every K      with --dump-state: one JSON object per line every K frames\n"
           "  --screenshot FILE   draw the last frame to a PNG (no display needed)\n"
           "  --density D         pixels per screen pixel of screenshots and the contact sheet (0.25 to 4,\n"
           "                      default 1)\n"
           "  --window-size WxH   the window's (headless: the screen's) size in pixels, e.g. 1080x1920\n"
           "  --contact-sheet F   draw every sprite, named, on one PNG and exit\n"
           "  --catalogue URL     the games catalogue of the more-games panel for this run (http or https;\n"
           "                      \"\" for none)\n"
           "  --data-dir DIR      where the settings store lives\n"
           "  --resources DIR     where the game data lives\n"
           "  --help, --version\n";
}

// Returns nothing and sets error at the first problem. When an option that takes a value is
// repeated, the last one wins; switches can be turned on but not off again, so --autoplay after
// --autoplay=greedy stays greedy.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        std::string opt = argv[i];
        // Moves i on to the value, so the loop's own ++i then steps past it. The next argument is
        // taken as it stands, even if it begins with dashes. Null means the arguments ran out and
        // error is already set.
        auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                error = opt + " needs a value";
                return nullptr;
            }
            return argv[++i];
        };
        // The type of the field decides what is accepted: --frames reads into an unsigned 64-bit
        // number, so "-1" is refused as not valid.
        auto number = [&](auto& out) {
            const char* v = value();
            if (!v) return false;
            if (!parseNumber(v, out)) {
                error = opt + ": \"" + v + "\" is not a valid number";
                return false;
            }
            return true;
        };
        // Only sets a flag, and parsing goes on: a bad option after --help is still reported as an
        // error instead of the usage text.
        if (opt == "--help" || opt == "-h") cl.help = true;
        else if (opt == "--version") cl.version = true;
        else if (opt == "--headless") cl.headless = true;
        else if (opt == "--until-end") cl.untilEnd = true;
        else if (opt == "--stats") cl.stats = true;
        else if (opt == "--stats-from") {
            if (!number(cl.statsFrom)) return std::nullopt;
            // A starting frame has no use without the figures, so this option turns them on by
            // itself.
            cl.stats = true;
        }
        else if (opt == "--renderer") {
            const char* v = value();
            if (!v) return std::nullopt;
            cl.renderer = v;
            // run() takes any other text as the automatic choice, so a misspelt name has to be
            // stopped here or it would pass unnoticed.
            if (cl.renderer != "software" && cl.renderer != "gpu") {
                error = "--renderer: \"" + cl.renderer + "\" is not software or gpu";
                return std::nullopt;
            }
        }
        else if (opt == "--frames") {
            // Read into a local because cl.frames is optional: an explicit 0 must stay distinct
            // from no --frames at all, for which run() picks its own default.
            std::uint64_t n = 0;
            if (!number(n)) return std::nullopt;
            cl.frames = n;
        } else if (opt == "--seed") {
            if (!number(cl.seed)) return std::nullopt;
            // Any number is a usable seed, so a flag has to tell a typed one from none; without it
            // run() seeds from the clock.
            cl.seedGiven = true;
        } else if (opt == "--dump-every") {
            if (!number(cl.dumpEvery)) return std::nullopt;
            // Zero is how the rest of the program reads "not given" (one dump at the end), and
            // run() takes the frame number modulo this value.
            if (cl.dumpEvery == 0) {
                error = "--dump-every must be at least 1";
                return std::nullopt;
            }
        } else if (opt == "--level") {
            if (!number(cl.launch.level)) return std::nullopt;
            if (cl.launch.level < 1 || cl.launch.level > DataLoader::kLevels) {
                error = "--level must be from 1 to " + std::to_string(DataLoader::kLevels);
                return std::nullopt;
            }
            cl.launch.levelGiven = true;
        } else if (opt == "--density") {
            const char* v = value();
            if (!v) return std::nullopt;
            char* end = nullptr;
            cl.density = std::strtof(v, &end);
            // *end catches trailing characters, as in "2x". The range test is written as a
            // negation so that NaN, which fails both comparisons, is refused. Empty text gives 0
            // and falls below the lower bound.
            if (!end || *end || !(cl.density >= 0.25f && cl.density <= 4.0f)) {
                error = "--density: \"" + std::string(v) + "\" is not a number from 0.25 to 4";
                return std::nullopt;
            }
        } else if (opt == "--window-size") {
            const char* v = value();
            if (!v) return std::nullopt;
            if (!parseSize(v, cl.windowWidth, cl.windowHeight)) {
                error = "--window-size: \"" + std::string(v) + "\" is not WIDTHxHEIGHT in pixels (" +
                        std::to_string(kMinWindowSide) + " to " + std::to_string(kMaxWindowSide) + " each, e.g. 1080x1920)";
                return std::nullopt;
            }
        } else if (opt == "--classic") cl.launch.classic = true;
        else if (opt == "--autoplay" || opt == "--autoplay=hint") cl.launch.autoplay = true;
        else if (opt == "--autoplay=greedy") cl.launch.autoplay = cl.launch.greedy = true;
        else if (opt == "--catalogue") {
            const char* v = value();
            if (!v) return std::nullopt;
            // An empty address is let through and stored: it asks for no catalogue in this run,
            // which differs from leaving the option out, when the optional stays unset.
            if (*v && !engine::isWebAddress(v)) {
                error = "--catalogue: " + engine::quoted(v, 200) + " is not an http or https address";
                return std::nullopt;
            }
            cl.launch.catalogue = v;
        }
        else {
            // The remaining options just store a string, so they share one path: pick the field,
            // then fetch the value. An empty value looks the same as the option not being given,
            // since later checks ask whether the field is empty.
            std::string* target = nullptr;
            if (opt == "--scene") target = &cl.launch.scene;
            else if (opt == "--map") target = &cl.launch.map;
            else if (opt == "--board") target = &cl.launch.boardFile;
            else if (opt == "--input") target = &cl.inputScript;
            else if (opt == "--record") target = &cl.record;
            else if (opt == "--replay") target = &cl.replay;
            else if (opt == "--dump-state") target = &cl.dumpState;
            else if (opt == "--screenshot") target = &cl.screenshot;
            else if (opt == "--contact-sheet") target = &cl.contactSheet;
            else if (opt == "--data-dir") target = &cl.dataDir;
            else if (opt == "--resources") target = &cl.resourcesDir;
            // Tested before value() is called, so a mistyped last argument is reported as unknown
            // and not as lacking a value.
            if (!target) {
                error = "unknown option \"" + opt + "\" (see --help)";
                return std::nullopt;
            }
            const char* v = value();
            if (!v) return std::nullopt;
            *target = v;
        }
    }
    if (cl.dumpEvery && cl.dumpState.empty()) {
        error = "--dump-every needs --dump-state FILE";
        return std::nullopt;
    }
    if (!cl.launch.map.empty() && cl.launch.classic) {
        error = "--map and --classic cannot be used together";
        return std::nullopt;
    }
    // An optional without a value does not equal 0, so this matches a typed 0 and lets plain
    // --headless through to its default of 600 frames. In a window 0 is fine, because closing the
    // window ends the run.
    if (cl.headless && cl.frames == 0u) {
        error = "--frames 0 with --headless would run for ever; give the number of frames to run (at least 1)";
        return std::nullopt;
    }
    if (!cl.replay.empty()) {
        // The recording holds how its session started; nothing may change that.
        const std::pair<bool, const char*> startOptions[] = {
            {cl.seedGiven, "--seed"},           {!cl.launch.scene.empty(), "--scene"},
            {cl.launch.levelGiven, "--level"},  {!cl.launch.map.empty(), "--map"},
            {cl.launch.classic, "--classic"},   {!cl.launch.boardFile.empty(), "--board"},
            {cl.launch.autoplay, "--autoplay"}, {!cl.inputScript.empty(), "--input"},
            {cl.launch.catalogue.has_value(), "--catalogue"},
            {!cl.record.empty(), "--record"}};
        // Names the first conflict in table order, not typing order: --record with --seed reports
        // --seed. The --autoplay entry covers greedy too, which sets both flags. A new option that
        // alters how a session starts needs a row here.
        for (auto [given, name] : startOptions)
            if (given) {
                error = std::string("--replay cannot be used with ") + name +
                        ": the recording holds how its session started";
                return std::nullopt;
            }
    }
    // run() hands the launch options, not the whole command line, to the game's set-up, so the
    // flag is copied to where that code can see it.
    cl.launch.headless = cl.headless;
    return cl;
}

}  // namespace app
