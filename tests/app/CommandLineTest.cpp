// The program's command line.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// Puts a program name first, since parsing expects one in argv[0]. The pointers are taken only
// after the insert, which may move the strings. args is a copy of the caller's list, so the
// characters are writable, as char* demands, and live until the call returns.
std::optional<app::CommandLine> parse(std::vector<std::string> args, std::string& error) {
    args.insert(args.begin(), "lodestar");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return app::parseCommandLine(static_cast<int>(argv.size()), argv.data(), error);
}

TEST(CommandLineTest, ReadsEveryOption) {
    std::string error;
    // The options are chosen to be legal together: --dump-every comes with the --dump-state it
    // needs, and --replay and --classic are left out because they clash with others given here.
    auto cl = parse({"--headless", "--frames", "60", "--seed", "9", "--map", "103", "--level", "3", "--board", "b.txt",
                     "--input", "in.txt", "--dump-state", "d.json", "--dump-every", "5", "--screenshot", "s.png",
                     "--data-dir", "/tmp/x", "--resources", "R", "--autoplay", "--density", "2", "--record", "r.txt", "--window-size", "1080x1920",
                     "--catalogue", "https://games.example/catalogue.json"},
                    error);
    ASSERT_TRUE(cl) << error;
    EXPECT_TRUE(cl->headless);
    EXPECT_EQ(*cl->frames, 60u);
    EXPECT_EQ(cl->seed, 9u);
    // The seed is a plain number, so a flag of its own records that it was given on the command
    // line.
    EXPECT_TRUE(cl->seedGiven);
    // A map is kept as text, since it names a level file and need not be a number; a level is a
    // number.
    EXPECT_EQ(cl->launch.map, "103");
    EXPECT_EQ(cl->launch.level, 3);
    EXPECT_EQ(cl->launch.boardFile, "b.txt");
    EXPECT_TRUE(cl->launch.autoplay);
    // The one --headless option must reach both places: the command line itself and the launch
    // settings inside it.
    EXPECT_TRUE(cl->launch.headless);
    EXPECT_EQ(cl->inputScript, "in.txt");
    EXPECT_EQ(cl->dumpEvery, 5u);
    EXPECT_EQ(cl->dataDir, "/tmp/x");
    EXPECT_FLOAT_EQ(cl->density, 2);
    EXPECT_EQ(cl->record, "r.txt");
    EXPECT_EQ(cl->windowWidth, 1080);
    EXPECT_EQ(cl->windowHeight, 1920);
    EXPECT_EQ(cl->launch.catalogue, "https://games.example/catalogue.json");
}

TEST(CommandLineTest, RejectsBadInputWithTheOptionNamed) {
    // The message is a part the error must contain. Where it is only an option's name, the wording
    // around it is left free.
    struct Case {
        std::vector<std::string> args;
        const char* message;
    };
    // Levels 0 and 298 lie just outside the range 1 to 297. "0x800" is a width of 0 and a height
    // of 800, not a hexadecimal number, and "480x-800" has the right shape but a negative side.
    // The --catalogue with an empty value still counts as given, so its clash with --replay must
    // be what is reported.
    for (auto& c : std::vector<Case>{{{"--frames"}, "--frames needs a value"},
                                     {{"--frames", "ten"}, "--frames: \"ten\" is not a valid number"},
                                     {{"--seed", "-1"}, "--seed"},
                                     {{"--level", "0"}, "--level must be from 1 to 297"},
                                     {{"--level", "298"}, "--level must be from 1 to 297"},
                                     {{"--dump-every", "3"}, "--dump-every needs --dump-state"},
                                     {{"--map", "101", "--classic"}, "cannot be used together"},
                                     {{"--density", "9"}, "--density"},
                                     {{"--replay", "r.txt", "--seed", "4"}, "--replay cannot be used with --seed"},
                                     {{"--replay", "r.txt", "--level", "2"}, "--replay cannot be used with --level"},
                                     {{"--replay", "r.txt", "--record", "s.txt"}, "--replay cannot be used with --record"},
                                     {{"--window-size", "1080 1920"}, "--window-size: \"1080 1920\" is not WIDTHxHEIGHT"},
                                     {{"--window-size", "0x800"}, "--window-size: \"0x800\""},
                                     {{"--window-size", "480x-800"}, "--window-size: \"480x-800\""},
                                     {{"--catalogue", "javascript:alert(1)"}, "--catalogue: \"javascript:alert(1)\""},
                                     {{"--replay", "r.txt", "--catalogue", ""}, "--replay cannot be used with --catalogue"},
                                     {{"--fly"}, "unknown option \"--fly\""}}) {
        // A new string for each case, so a message left by an earlier one cannot satisfy the
        // check.
        std::string error;
        EXPECT_FALSE(parse(c.args, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

}  // namespace
