// Every kind of bad input the README's table lists, given to the real program: each gets one clear
// answer (its exit status and a message naming the file, the place and what was expected).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One row of the table is one run of the program. The name becomes the last part of the test's
// name, so it must be unique and hold only letters, digits and underscores, as GoogleTest demands.
struct BadInput {
    const char* name;
    // Options after the common ones; {res} is a resources folder whose Maps/ holds the level
    // fixtures (and a folder, a pipe and /dev/zero under level names), {fix} the bad-input
    // fixtures, {tmp} a scratch folder.
    const char* args;
    // In the table, 0 means the run went on in spite of the trouble, 1 that the display or an
    // output failed, 2 that an option, script, board or recording was refused, and 3 that a level
    // could not be played.
    int status;
    // Each part is looked for on its own, so their order in the output does not matter. The
    // placeholders of args work here too.
    std::vector<const char*> message;  // parts the output must hold
    // The text is pasted in front of the command and read by the shell, so it may also hold a step
    // of its own, such as "cd {tmp} &&". A prefix that mentions HOME also keeps the test from
    // adding its own --data-dir.
    const char* env = "";              // prefix of the command, e.g. "env -u HOME"
};

// Put before any args that do not begin with "--", so a level row needs only the level's name:
// "t4_bad_empty" runs as "--headless --frames 30 --resources {res} --map t4_bad_empty".
const char* const kLevel = "--headless --frames 30 --resources {res} --map ";

// A doubled backslash in a message stands for one in the output: "1\\0" expects the program to
// spell the NUL byte out as a backslash and a zero, not to print the byte itself.
const BadInput kBadInputs[] = {
    // Level files: the play does not start; with no menu to go back to the program ends with 3.
    {"level_of_seven_lines_of_nine", "t4_bad_lines_of_nine", 3,
     {"Maps/t4_bad_lines_of_nine, line 1, column 8: 9 entries; seven cell codes separated by tabs expected"}},
    {"level_of_one_line_of_63", "t4_bad_one_line", 3, {"t4_bad_one_line, line 1, column 8: 63 entries"}},
    {"level_with_text_after_the_ninth_line", "t4_bad_extra", 3,
     {"t4_bad_extra, line 10, column 1: \"1\\t2\\t3\" after the ninth line"}},
    {"level_empty", "t4_bad_empty", 3, {"t4_bad_empty: the file is empty"}},
    {"level_of_one_line", "t4_bad_one_row", 3, {"t4_bad_one_row: 1 line, nine expected"}},
    {"level_with_62_entries", "t4_bad_short_lf", 3, {"t4_bad_short_lf, line 9, column 7: 6 entries"}},
    {"level_with_a_tab_at_the_end", "t4_bad_tab", 3,
     {"t4_bad_tab, line 2, column 8: 8 entries (a tab at the end of the line?)"}},
    {"level_with_spaces_for_tabs", "t4_bad_spaces", 3,
     {"t4_bad_spaces, line 1, column 1: the entries are separated by spaces; seven cell codes separated by tabs"}},
    {"level_with_a_nul_byte", "t4_bad_nul", 3, {"t4_bad_nul, line 4, column 3: \"1\\0\" is not a whole number"}},
    {"level_with_a_byte_order_mark", "t4_bad_bom", 3,
     {"t4_bad_bom, line 1, column 1: \"\\xEF\\xBB\\xBF1\" is not a whole number", "byte-order mark"}},
    {"level_with_a_word", "t4_bad_word", 3, {"t4_bad_word, line 4, column 3: \"x1\" is not a whole number"}},
    {"level_with_an_unknown_code", "t4_bad_code", 3, {"t4_bad_code, line 5, column 7: cell code 16 is not one of"}},
    {"level_with_a_huge_code", "t4_bad_overflow", 3,
     {"t4_bad_overflow, line 3, column 6: \"99999999999\" is too large for a cell code"}},
    {"level_in_utf16", "t4_bad_utf16", 3,
     {"t4_bad_utf16, line 1, column 1: \"\\xFF\\xFE1\\0\" is not a whole number", "(the file is UTF-16 text"}},
    {"level_of_binary_bytes", "t4_bad_binary", 3,
     {"t4_bad_binary, line 1, column 2: 1 entry; seven cell codes separated by tabs expected"}},
    {"level_missing", "t4_nowhere", 3, {"level file Maps/t4_nowhere: not found"}},
    {"level_a_folder", "folder", 3, {"level file Maps/folder: is a folder, not a file"}},
    {"level_a_pipe", "pipe", 3, {"level file Maps/pipe: is not a regular file"}},
    {"level_dev_zero", "zero", 3, {"level file Maps/zero: is not a regular file"}},
    // Start positions and input scripts: refused before the run starts.
    {"board_with_a_long_entry", "--headless --frames 5 --board {fix}/board_long_entry", 2,
     {"board_long_entry, line 3, column 3: \"7777777777777777777777777777777777777777\"... (100 bytes) is not a jewel"}},
    {"board_huge", "--headless --frames 5 --board {tmp}/huge", 2, {"huge: the board file is 200000000 bytes long"}},
    {"board_dev_zero", "--headless --frames 5 --board /dev/zero", 2, {"/dev/zero: the board file is not a regular file"}},
    {"input_a_folder", "--headless --frames 5 --input {tmp}", 2, {": the input script is a folder, not a file"}},
    {"input_with_carriage_returns_only", "--headless --frames 5 --input {fix}/input_cr_only", 2,
     {"input_cr_only:3: unknown event \"poke\""}},
    {"input_cell_out_of_range", "--headless --frames 5 --input {fix}/input_huge_cell", 2,
     {"input_huge_cell:1: \"press-cell\" needs a board position"}},
    {"input_frame_zero", "--headless --frames 5 --input {fix}/input_frame_zero", 2,
     {"input_frame_zero:1: frame 0 comes before the first frame"}},
    {"input_frames_out_of_order", "--headless --frames 5 --input {fix}/input_out_of_order", 2,
     {"input_out_of_order:3: frame 100 comes after frame 201 (the lines go in frame order)"}},
    {"input_screen_too_large", "--headless --frames 5 --input {fix}/input_huge_screen", 2,
     {"input_huge_screen:1: \"screen\" needs a width and a height in pixels (16 to 8192 pixels a side)"}},
    // A board position the play does not have: the run stops there.
    {"input_cell_off_the_board", "--headless --level 1 --frames 60 --input {fix}/input_cell_off_board", 2,
     {"input_cell_off_board:2: \"press-cell 99 99\": there is no board position (99, 99) in this scene"}},
    // Recordings, as players send them with bug reports.
    {"recording_screen_too_large", "--headless --replay {tmp}/huge_screen.txt --screenshot {tmp}/shot.png", 2,
     {"huge_screen.txt:4: \"screen\" needs a width and a height in pixels (16 to 8192 pixels a side)"}},
    {"recording_level_out_of_range", "--headless --replay {tmp}/level_99999.txt", 2,
     {"level_99999.txt:5: option \"level\" needs a level number from 1 to 297, not \"99999\""}},
    {"recording_option_with_a_nul", "--headless --replay {tmp}/nul_option.txt", 2,
     {"nul_option.txt:5: option \"le\\0vel\" is not known"}},
    {"recording_frames_out_of_order", "--headless --replay {tmp}/out_of_order.txt", 2,
     {"out_of_order.txt:7: frame 3 comes after frame 30 (the lines go in frame order)"}},
    // The command line.
    {"frames_zero_headless", "--headless --frames 0", 2, {"--frames 0 with --headless would run for ever"}},
    {"window_size_not_a_size", "--headless --frames 5 --window-size 1080", 2,
     {"--window-size: \"1080\" is not WIDTHxHEIGHT in pixels (16 to 8192 each, e.g. 1080x1920)"}},
    {"window_size_too_large", "--headless --frames 5 --window-size 100000x100000", 2,
     {"--window-size: \"100000x100000\" is not WIDTHxHEIGHT"}},
    {"screenshot_too_large", "--headless --frames 5 --window-size 8192x8192 --density 4 --screenshot {tmp}/shot.png", 2,
     {"--window-size and --density: a screenshot of the 8192 x 8192 screen at density 4 would be 32768 x 32768 "
      "pixels, more than the 67108864 (8192 x 8192) a picture may have"}},
    {"screenshot_too_large_after_a_screen_line",
     "--headless --frames 20 --input {fix}/input_screen_8192 --density 2 --screenshot {tmp}/shot.png", 1,
     {"cannot write the screenshot {tmp}/shot.png: a screenshot of the 8192 x 8192 screen at density 2 would be "
      "16384 x 16384 pixels"}},
    {"scene_unknown", "--headless --frames 5 --scene Nowhere", 2, {"no scene named \"Nowhere\""}},
    {"catalogue_not_web", "--headless --frames 5 --catalogue file:///etc/passwd", 2,
     {"--catalogue: \"file:///etc/passwd\" is not an http or https address"}},
    {"resources_missing", "--headless --frames 5 --resources /nonexistent", 2,
     {"--resources /nonexistent: no such folder"}},
    {"resources_not_game_data", "--headless --frames 5 --resources {tmp}", 2, {"not the game's data"}},
    {"no_display", "--frames 5", 1, {"no display to open a window on", "try --headless"},
     "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER"},
    // Outputs that cannot be written: a full disk is not success.
    {"dump_on_a_full_disk", "--headless --frames 5 --dump-state /dev/full", 1,
     {"cannot write the state dump /dev/full: No space left on device"}},
    {"dump_every_on_a_full_disk", "--headless --frames 5 --dump-state /dev/full --dump-every 1", 1,
     {"cannot write the state dump /dev/full: No space left on device"}},
    {"screenshot_on_a_full_disk", "--headless --frames 5 --screenshot /dev/full", 1,
     {"cannot write the screenshot /dev/full"}},
    // Saves.
    {"saves_without_home", "--headless --frames 5", 0,
     {"neither XDG_DATA_HOME nor HOME is set: saves go to ", "/lodestar-data"}, "cd {tmp} && env -u HOME -u XDG_DATA_HOME"},
    {"saves_damaged", "--headless --frames 5 --data-dir {tmp}/damaged", 0,
     {"{tmp}/damaged/settings.db is damaged", "kept it as {tmp}/damaged/settings.db.broken-"}},
};

// GoogleTest finds this by the type of its argument, so it must stay in the namespace of BadInput.
// Without it, a failure would show the row as raw bytes.
void PrintTo(const BadInput& b, std::ostream* out) { *out << b.name; }

// The search goes on behind the inserted text, so a replacement that holds the searched text is
// not replaced again. The searched text must not be empty: it would match at each position and the
// loop would not end.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size()) s.replace(at, from.size(), to);
    return s;
}

// Each test gets a newly built scratch folder and runs the real program as a separate process, so
// no row sees what another one left behind.
class BadInputTable : public testing::TestWithParam<BadInput> {
protected:
    void SetUp() override {
        // The process id keeps test programs running side by side apart. The tests of one process
        // take turns with the same path, and the remove_all below clears what an aborted run may
        // have left there.
        tmp = fs::temp_directory_path() / ("lodestar-bad-" + std::to_string(::getpid()));
        fs::remove_all(tmp);
        fs::create_directories(tmp / "res" / "Maps");
        // The resources are links to the shipped ones, except Maps, which is a real folder here:
        // the odd entries below can then be added without touching the source tree.
        for (auto& entry : fs::directory_iterator(LODESTAR_SOURCE_RESOURCES))
            if (entry.path().filename() != "Maps") fs::create_directory_symlink(entry.path(), tmp / "res" / entry.path().filename());
        // A link keeps its target as written, and a relative one would be looked up from the
        // link's own folder, so the fixtures path must be absolute. The same goes for the
        // resources linked above.
        for (auto& entry : fs::directory_iterator(fs::path(LODESTAR_TEST_FIXTURES) / "Maps"))
            fs::create_symlink(entry.path(), tmp / "res" / "Maps" / entry.path().filename());
        fs::create_directory(tmp / "res" / "Maps" / "folder");
        ::mkfifo((tmp / "res" / "Maps" / "pipe").c_str(), 0644);
        // /dev/zero never ends, and opening a pipe that nobody writes to blocks. A program that
        // read these before asking what kind of file they are would hang until the command's time
        // limit.
        fs::create_symlink("/dev/zero", tmp / "res" / "Maps" / "zero");
        // resize_file needs a file that exists, so an empty one is made and closed first.
        std::ofstream(tmp / "huge").close();
        fs::resize_file(tmp / "huge", 200000000);  // sparse: takes no room on disk
        fs::create_directories(tmp / "damaged");
        // The temporary stream is flushed and closed at the end of the statement, so the whole
        // file is on disk before the program starts. The same holds for the recordings below.
        std::ofstream(tmp / "damaged" / "settings.db") << std::string(4096, 'x');
        // Recordings of this version with one thing wrong.
        const std::string header = "lodestar-recording 1\nversion " LODESTAR_VERSION "\nseed 5\n";
        std::ofstream(tmp / "huge_screen.txt") << header << "screen 100000 100000\n1 dt 0.016\n60 end\n";
        std::ofstream(tmp / "level_99999.txt") << header << "screen 480 800\noption level 99999\n60 end\n";
        // The NUL is written as a single character because a string literal streamed as a C string
        // would end at it, and "vel 3" would be lost.
        std::ofstream(tmp / "nul_option.txt") << header << "screen 480 800\noption le" << '\0' << "vel 3\n60 end\n";
        std::ofstream(tmp / "out_of_order.txt") << header << "screen 480 800\n1 dt 0.016\n30 check 00000000000000ab\n"
                                                << "3 press 10 10\n60 end\n";
    }
    // remove_all deletes links without following them, so the shipped resources and the fixtures
    // stay.
    void TearDown() override { fs::remove_all(tmp); }

    // Used on the command and on the expected messages alike, so a path in a message matches the
    // one the program was given.
    std::string expand(const std::string& text) const {
        std::string s = replaceAll(text, "{res}", (tmp / "res").string());
        s = replaceAll(s, "{fix}", (fs::path(LODESTAR_TEST_FIXTURES) / "bad").string());
        return replaceAll(s, "{tmp}", tmp.string());
    }

    fs::path tmp;
};

TEST_P(BadInputTable, GetsOneClearAnswer) {
    const BadInput& b = GetParam();
    std::string args = b.args;
    // rfind with position 0 looks only at the start of the text, so this asks whether args begins
    // with "--".
    if (args.rfind("--", 0) != 0) args = kLevel + args;
    // Saves go to the scratch folder, so a run does not touch those of the person testing. Rows
    // that name a folder themselves are left alone, and so is the row without HOME, which is about
    // where saves go when no folder is given.
    if (args.find("--data-dir") == std::string::npos && std::string(b.env).find("HOME") == std::string::npos)
        args += " --data-dir {tmp}/data";
    const fs::path log = tmp / "out.log";
    // The prefix stands before timeout, and the program inherits its environment through it. After
    // 60 seconds timeout stops the program and exits with 124, a status no row expects, so a hang
    // fails the test. Both output streams go to the log, and the empty input keeps anything from
    // waiting for keys. After a "cd" prefix a relative path would no longer fit, so the program's
    // path must be absolute.
    const std::string cmd =
        expand(std::string(b.env) + " timeout 60 " + LODESTAR_BINARY + " " + args) + " >" + log.string() + " 2>&1 </dev/null";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream out;
    out << in.rdbuf();
    // system returns a wait status, not the exit status itself. WEXITSTATUS means something only
    // when WIFEXITED holds, so the test stops here otherwise.
    ASSERT_TRUE(WIFEXITED(rc)) << cmd;
    EXPECT_EQ(WEXITSTATUS(rc), b.status) << cmd << "\n" << out.str();
    for (const char* part : b.message) EXPECT_NE(out.str().find(expand(part)), std::string::npos) << expand(part) << "\n" << out.str();
    // One answer, not a flood: the game's own lines about the bad input.
    std::size_t lines = 0;
    // Only lines that begin with one of the two prefixes count, so what a library prints is left
    // out. Each comparison adds 0 or 1. Two lines are allowed because some answers come in two
    // parts, such as the damaged save and where it was kept.
    std::istringstream text(out.str());
    for (std::string line; std::getline(text, line);)
        lines += line.rfind("lodestar: ", 0) == 0 || line.rfind("[error] ", 0) == 0;
    EXPECT_LE(lines, 2u) << out.str();
}

// The row's name replaces the running number, so a test can be picked as
// Readme/BadInputTable.GetsOneClearAnswer/level_empty and keeps its name when rows are added above
// it.
INSTANTIATE_TEST_SUITE_P(Readme, BadInputTable, testing::ValuesIn(kBadInputs),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
