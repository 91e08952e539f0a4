// The language the program speaks: the system's (LC_ALL, LC_MESSAGES, LANG), the setting
// "language" over it, --lang over both; English for a language there is no catalogue of, without a
// word; and a recording replays in the language it was made in, wherever it is replayed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/backends/Backends.h"
#include "support/Lodestar.h"

namespace fs = std::filesystem;

namespace {

using lodestar_tests::lodestar;
using lodestar_tests::readFile;

// Starts the program under chosen language variables and reads the language it speaks from
// captions in the state dump. Most checks go through one helper, which starts level 1 and returns
// the score caption with everything the program printed. Stored settings are written by the test
// into the data folder that the next run opens, so that folder has to be cleared between cases.
// The last test records under one system language and replays under another.
struct LanguageTest : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lodestar-language-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string p(const char* name) { return (dir / name).string(); }

    // The top bar's "Score" caption of a level started with `args` in `environment`, and what was said.
    std::pair<std::string, std::string> scoreCaption(const std::string& args, const std::string& environment = "") {
        // The variables of the machine running the tests are removed first and the case's own set
        // after, so the result does not depend on the developer's locale.
        auto r = lodestar("--headless --level 1 --frames 10 --data-dir " + p("data") + " --dump-state " + p("d.json") +
                              " " + args,
                          "env -u LC_ALL -u LC_MESSAGES -u LANG -u LANGUAGE " + environment);
        // An expectation, because GoogleTest's fatal assertions cannot be used in a function that
        // returns a value.
        EXPECT_EQ(r.status, 0) << r.output;
        const auto dump = nlohmann::json::parse(readFile(dir / "d.json"));
        for (auto& o : dump["objects"])
            if (o["name"] == "scoreCaption") return {o["text"].get<std::string>(), r.output};
        // No caption found: the empty string matches none of the expected ones, so the caller's
        // check fails.
        return {"", r.output};
    }
};

TEST_F(LanguageTest, TheSystemsTheSettingsAndTheCommandLinesLanguageInThatOrder) {
    // Each row sets a stronger source against a weaker one. With LANG Spanish, a stored "it" gives
    // Punti, and --lang de on top of both gives Punkte. The LC_ALL row can only show that German
    // lost, as its caption would be Punkte.
    struct Case {
        const char* environment;
        const char* args;
        const char* setting;  // the stored "language", or null
        const char* caption;
    } cases[] = {
        {"", "", nullptr, "Score"},
        {"LANG=es_ES.UTF-8", "", nullptr, "Puntos"},
        {"LANG=de_DE.UTF-8 LC_MESSAGES=it_IT.UTF-8", "", nullptr, "Punti"},
        {"LANG=de_DE.UTF-8 LC_ALL=fr_FR.UTF-8", "", nullptr, "Score"},  // French says "Score" too
        {"LANG=pt_PT.UTF-8", "", nullptr, "Pontos"},                       // the nearest there is
        {"LANG=C.UTF-8", "", nullptr, "Score"},
        {"LANG=es_ES.UTF-8", "--lang de", nullptr, "Punkte"},
        {"", "--lang pt-BR", nullptr, "Pontos"},
        {"LANG=es_ES.UTF-8", "", "it", "Punti"},
        {"LANG=es_ES.UTF-8", "--lang de", "it", "Punkte"},
        {"LANG=es_ES.UTF-8", "--lang en", nullptr, "Score"},
    };
    for (const auto& c : cases) {
        // Removed before the setting is written: a language stored by one case would otherwise
        // outrank the LANG of the next.
        fs::remove_all(dir / "data");
        if (c.setting) engine::backends::openSettings(p("data"))->setString("language", c.setting);
        auto [caption, said] = scoreCaption(c.args, c.environment);
        EXPECT_EQ(caption, c.caption) << c.environment << " " << c.args << (c.setting ? " setting " : "")
                                      << (c.setting ? c.setting : "");
        EXPECT_EQ(said.find("[error]"), std::string::npos) << said;
    }
}

TEST_F(LanguageTest, ALanguageThereIsNoCatalogueOfIsEnglishWithoutAWord) {
    for (const char* args : {"--lang xx", "--lang ja", "--lang ../../../etc/passwd", "--lang ''", "--lang de/../fr"}) {
        auto [caption, said] = scoreCaption(args, "LANG=ko_KR.UTF-8");
        EXPECT_EQ(caption, "Score") << args;
        // Stricter than looking for an error mark: the program must print nothing at all.
        EXPECT_EQ(said, "") << args;
    }
    // The same for a stored language, which takes another way in than --lang; here the environment
    // names no language.
    engine::backends::openSettings(p("data"))->setString("language", "klingon");
    auto [caption, said] = scoreCaption("");
    EXPECT_EQ(caption, "Score");
    EXPECT_EQ(said, "");
}

TEST_F(LanguageTest, ARecordingReplaysInTheLanguageItWasMadeIn) {
    auto made = lodestar("--headless --autoplay --level 1 --frames 600 --seed 5 --data-dir " + p("data") +
                             " --record " + p("rec.txt"),
                         "env -u LC_ALL -u LC_MESSAGES LANG=fr_FR.UTF-8");
    ASSERT_EQ(made.status, 0) << made.output;
    // The recording keeps the system's language as the variable gave it, encoding included, not
    // the catalogue chosen from it.
    EXPECT_NE(readFile(dir / "rec.txt").find("option system-language \"fr_FR.UTF-8\""), std::string::npos);
    // The replay runs under German and gets no --lang, so French can come only from the recording.
    auto replayed = lodestar("--headless --replay " + p("rec.txt") + " --dump-state " + p("d.json"),
                             "env -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8");
    EXPECT_EQ(replayed.status, 0) << replayed.output;
    EXPECT_NE(replayed.output.find("in step with the recording"), std::string::npos) << replayed.output;
    bool french = false;
    const auto dump = nlohmann::json::parse(readFile(dir / "d.json"));
    // The best score's caption is used because the score's reads "Score" in French and in English
    // alike. One matching object is enough.
    for (auto& o : dump["objects"]) french |= o["name"] == "bestCaption" && o["text"] == "Record";
    EXPECT_TRUE(french) << "the replay is not in French";
}

}  // namespace
