/*
 * Turns argv into one CommandLine, or into a message that says why it cannot. The parser looks
 * each argument up in a table of exact names; the table entry gives the reader function for its
 * group and whether a value follows. The readers write straight into the same CommandLine and
 * check what can be judged from one option alone. Conflicts between options are looked for only
 * after the last argument, so the order in which options are typed does not matter to them. The
 * first problem found ends the parse.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "engine/DataFile.h"
#include "engine/ScreenSize.h"
#include "engine/Services.h"
#include "progress/DataLoader.h"

namespace app {

namespace {

// Reads the whole text as a number, in the range of the type of `out`. std::from_chars skips no
// spaces and takes no leading plus, and for an unsigned type no minus either, so "-1" is refused
// as a seed or a frame count.
template <class T>
bool parseNumber(const char* text, T& out) {
    const char* end = text + std::strlen(text);
    auto [ptr, ec] = std::from_chars(text, end, out);
    // Both tests are needed: "12x" converts without an error but stops at the x, before `end`,
    // while an empty text or a number too big for T sets `ec`.
    return ec == std::errc() && ptr == end;
}

// "1080x1920" -> 1080, 1920, each side within the bounds every screen size is held to.
bool parseSize(const std::string& text, int& width, int& height) {
    // Splits at the first x only. "10x20x30" gives "10" and "20x30", and the second then fails in
    // parseNumber, as does the empty side of "x1920". The width may already be written when the
    // height fails, so the caller must not use either after false.
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    const std::string w = text.substr(0, x), h = text.substr(x + 1);
    if (!parseNumber(w.c_str(), width) || !parseNumber(h.c_str(), height)) return false;
    return engine::screenSideFits(width) && engine::screenSideFits(height);
}

// One option: its name, and how it reads its value (nullptr for one that takes none) or sets its
// flag. Each returns false with `error` naming the option and the problem.
struct Option {
    std::string_view name;
    // `name` is passed along because one reader serves several options and picks the field by it.
    bool (*read)(CommandLine& cl, std::string_view name, const char* value, std::string& error);
    // True unless an entry says otherwise: a flag entered without `false` would swallow the
    // argument after it.
    bool takesValue = true;
};

// parseNumber with the message for the user; T follows from the field that is passed, and so does
// the accepted range.
template <class T>
bool number(std::string_view name, const char* value, T& out, std::string& error) {
    if (parseNumber(value, out)) return true;
    error = std::string(name) + ": \"" + value + "\" is not a valid number";
    return false;
}

// How the run goes: window or not, how long, what it measures.
bool readRun(CommandLine& cl, std::string_view name, const char* value, std::string& error) {
    if (name == "--headless") cl.headless = true;
    else if (name == "--until-end") cl.untilEnd = true;
    else if (name == "--stats") cl.stats = true;
    else if (name == "--stats-from") {
        // Asking for a first frame turns the figures on as well, so --stats need not be given too.
        cl.stats = true;
        return number(name, value, cl.statsFrom, error);
    } else if (name == "--frames") {
        // emplace() makes the optional hold 0 and returns a reference to it for number() to fill.
        // From here on the option counts as given, which keeps "--frames 0" apart from no
        // --frames.
        return number(name, value, cl.frames.emplace(), error);
    } else if (name == "--seed") {
        // Kept beside the number because 0 is both the default and a valid seed; checkReplay()
        // needs to know whether the option was there.
        cl.seedGiven = true;
        return number(name, value, cl.seed, error);
    } else if (name == "--renderer") {
        cl.renderer = value;
        if (cl.renderer == "software" || cl.renderer == "gpu") return true;
        error = "--renderer: \"" + cl.renderer + "\" is not software or gpu";
        return false;
    }
    // Reached by the plain flags, and also by a name that no branch above knows: a new table entry
    // for this reader needs its own branch, or it is accepted without effect.
    return true;
}

// What the game starts with: the scene, the play, its start position, a bot, the catalogue.
bool readStart(CommandLine& cl, std::string_view name, const char* value, std::string& error) {
    // Each form of --autoplay sets `autoplay`, and the greedy and player forms set their own flag
    // on top, so a test of `autoplay` alone covers them all.
    game::LaunchOptions& launch = cl.launch;
    if (name == "--scene") launch.scene = value;
    else if (name == "--map") launch.map = value;
    else if (name == "--board") launch.boardFile = value;
    else if (name == "--classic") launch.classic = true;
    else if (name == "--autoplay" || name == "--autoplay=hint") launch.autoplay = true;
    else if (name == "--autoplay=greedy") launch.autoplay = launch.greedy = true;
    else if (name == "--autoplay=player") launch.autoplay = launch.player = true;
    else if (name == "--lang") launch.language = value;
    else if (name == "--level") {
        if (!number(name, value, launch.level, error)) return false;
        // Set apart from the number so that checkReplay() can tell a typed level from the default
        // one.
        launch.levelGiven = true;
        if (launch.level >= 1 && launch.level <= DataLoader::kLevels) return true;
        error = "--level must be from 1 to " + std::to_string(DataLoader::kLevels);
        return false;
    } else if (name == "--catalogue") {
        // An empty value skips the address test and is stored: the optional then holds "", which
        // means no catalogue for this run, unlike an optional that was never set.
        if (*value && !engine::isWebAddress(value)) {
            error = "--catalogue: " + engine::quoted(value, 200) + " is not an http or https address";
            return false;
        }
        launch.catalogue = value;
    }
    return true;
}

// What the run reads and writes besides the game: input, recordings, dumps, pictures, folders.
bool readFiles(CommandLine& cl, std::string_view name, const char* value, std::string& error) {
    if (name == "--input") cl.inputScript = value;
    else if (name == "--record") cl.record = value;
    else if (name == "--replay") cl.replay = value;
    else if (name == "--dump-state") cl.dumpState = value;
    else if (name == "--screenshot") cl.screenshot = value;
    else if (name == "--contact-sheet") cl.contactSheet = value;
    else if (name == "--data-dir") cl.dataDir = value;
    else if (name == "--resources") cl.resourcesDir = value;
    else if (name == "--dump-every") {
        if (!number(name, value, cl.dumpEvery, error)) return false;
        // Zero is refused here, so in checkTogether() a `dumpEvery` other than 0 means that the
        // option was given.
        if (cl.dumpEvery > 0) return true;
        error = "--dump-every must be at least 1";
        return false;
    }
    return true;
}

// The size of the screen and of its pictures.
bool readSizes(CommandLine& cl, std::string_view name, const char* value, std::string& error) {
    if (name == "--window-size") {
        if (parseSize(value, cl.windowWidth, cl.windowHeight)) return true;
        error = "--window-size: \"" + std::string(value) + "\" is not WIDTHxHEIGHT in pixels (" +
                std::to_string(engine::kMinScreenSide) + " to " + std::to_string(engine::kMaxScreenSide) +
                " each, e.g. 1080x1920)";
        return false;
    }
    // Whatever is not --window-size is read as the density, so another option for this reader
    // needs a branch before this line.
    char* end = nullptr;
    cl.density = std::strtof(value, &end);
    // `*end` must be the closing zero, which refuses "2x". An empty value passes that test but
    // reads as 0 and falls below 0.25; "nan" fails both comparisons.
    if (end && !*end && cl.density >= 0.25f && cl.density <= 4.0f) return true;
    error = "--density: \"" + std::string(value) + "\" is not a number from 0.25 to 4";
    return false;
}

bool readInfo(CommandLine& cl, std::string_view name, const char*, std::string&) {
    (name == "--version" ? cl.version : cl.help) = true;
    return true;
}

// Names are matched whole: "--autoplay=hint" is an entry of its own, not a name with a value, and
// "--seed=5" is unknown.
const Option kOptions[] = {
    {"--help", readInfo, false},
    {"-h", readInfo, false},
    {"--version", readInfo, false},
    // How the run goes.
    {"--headless", readRun, false},
    {"--until-end", readRun, false},
    {"--stats", readRun, false},
    {"--stats-from", readRun},
    {"--frames", readRun},
    {"--seed", readRun},
    {"--renderer", readRun},
    // What the game starts with.
    {"--scene", readStart},
    {"--level", readStart},
    {"--map", readStart},
    {"--classic", readStart, false},
    {"--board", readStart},
    {"--autoplay", readStart, false},
    {"--autoplay=hint", readStart, false},
    {"--autoplay=greedy", readStart, false},
    {"--autoplay=player", readStart, false},
    {"--catalogue", readStart},
    {"--lang", readStart},
    // Files and folders.
    {"--input", readFiles},
    {"--record", readFiles},
    {"--replay", readFiles},
    {"--dump-state", readFiles},
    {"--dump-every", readFiles},
    {"--screenshot", readFiles},
    {"--contact-sheet", readFiles},
    {"--data-dir", readFiles},
    {"--resources", readFiles},
    // Sizes.
    {"--window-size", readSizes},
    {"--density", readSizes},
};

// Options that cannot be used together, or one without another.
bool checkTogether(const CommandLine& cl, std::string& error) {
    // The chain reports one conflict, the first that holds. An unset `frames` does not equal 0, so
    // --headless alone passes and gets the frame loop's default count. The picture's size is
    // judged only when a screenshot and a window size are both given.
    if (cl.dumpEvery && cl.dumpState.empty()) error = "--dump-every needs --dump-state FILE";
    else if (!cl.launch.map.empty() && cl.launch.classic) error = "--map and --classic cannot be used together";
    else if (cl.headless && cl.frames == 0u)
        error = "--frames 0 with --headless would run for ever; give the number of frames to run (at least 1)";
    else if (std::string why = engine::pictureProblem(cl.windowWidth, cl.windowHeight, cl.density);
             !cl.screenshot.empty() && cl.windowWidth > 0 && !why.empty())
        error = "--window-size and --density: " + why;
    // The result is read from `error` itself, so it must be empty on entry; text left in it would
    // count as a conflict.
    return error.empty();
}

// The recording holds how its session started; nothing may change that.
bool checkReplay(const CommandLine& cl, std::string& error) {
    if (cl.replay.empty()) return true;
    // Pairs whether an option was given with its name; the order decides which one is named when
    // several clash. Options left out, such as --headless, --frames and --window-size, may go with
    // a replay.
    const std::pair<bool, const char*> startOptions[] = {
        {cl.seedGiven, "--seed"},           {!cl.launch.scene.empty(), "--scene"},
        {cl.launch.levelGiven, "--level"},  {!cl.launch.map.empty(), "--map"},
        {cl.launch.classic, "--classic"},   {!cl.launch.boardFile.empty(), "--board"},
        {cl.launch.autoplay, "--autoplay"}, {!cl.inputScript.empty(), "--input"},
        {cl.launch.catalogue.has_value(), "--catalogue"}, {!cl.launch.language.empty(), "--lang"},
        {!cl.record.empty(), "--record"}};
    for (auto [given, name] : startOptions)
        if (given) {
            error = std::string("--replay cannot be used with ") + name + ": the recording holds how its session started";
            return false;
        }
    return true;
}

}  // namespace

// The figures in this text are typed in, while the checks use constants such as
// DataLoader::kLevels and engine::kMaxScreenSide: whoever changes one must change the other. The
// text is a literal, so nobody frees it.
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
           "  --autoplay=player   a bot at a player's pace: a reaction time after the board rests, the greedy\n"
           "                      bot's move four times in five, otherwise any legal swap; no hint\n"
           "  --input FILE        scripted pointer and back-key events by frame\n"
           "  --record FILE       write the session as a recording (start, frame times, input)\n"
           "  --replay FILE       replay a recording frame by frame (with --headless: without a window)\n"
           "  --dump-state FILE   write the game state as JSON at the end\n"
           "  --dump-every K      with --dump-state: one JSON object per line every K frames\n"
           "  --screenshot FILE   draw the last frame to a PNG (no display needed; at most 8192 x 8192 pixels,\n"
           "                      the density included)\n"
           "  --density D         pixels per screen pixel of screenshots and the contact sheet (0.25 to 4,\n"
           "                      default 1)\n"
           "  --window-size WxH   the window's (headless: the screen's) size in pixels, 16 to 8192 a side,\n"
           "                      e.g. 1080x1920\n"
           "  --contact-sheet F   draw every sprite, named, on one PNG and exit\n"
           "  --catalogue URL     the games catalogue of the more-games panel for this run (http or https;\n"
           "                      \"\" for none)\n"
           "  --lang CODE         the language of the game's texts (de, en, es, fr, it, pt_BR; default: the\n"
           "                      setting \"language\", else the system's)\n"
           "  --data-dir DIR      where the settings store lives\n"
           "  --resources DIR     where the game data lives\n"
           "  --help, --version\n"
           "Exit status: 0 a normal run; 1 no window, or an output that cannot be written; 2 bad options\n"
           "or input files; 3 a broken level file in a play started from the command line; 4 a replay that\n"
           "left its recording; 5 out of memory.\n";
}

// An option given twice is read twice, so "--seed 1 --seed 2" leaves 2. --help does not end the
// parse: a bad option after it is still an error.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string_view name = argv[i];
        const Option* option = nullptr;
        for (const Option& o : kOptions)
            if (o.name == name) option = &o;
        if (!option) {
            error = "unknown option \"" + std::string(name) + "\" (see --help)";
            return std::nullopt;
        }
        const char* value = "";
        if (option->takesValue) {
            if (i + 1 >= argc) {
                error = std::string(name) + " needs a value";
                return std::nullopt;
            }
            // Steps `i` past the value so that the loop does not take it for an option. The
            // argument is used whatever it looks like, even when empty, which --catalogue relies
            // on.
            value = argv[++i];
        }
        if (!option->read(cl, name, value, error)) return std::nullopt;
    }
    if (!checkTogether(cl, error) || !checkReplay(cl, error)) return std::nullopt;
    // The game gets only `launch`, so the flag is copied into it, once all options are read.
    cl.launch.headless = cl.headless;
    return cl;
}

}  // namespace app
