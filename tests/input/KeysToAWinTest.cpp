// A player on the keys or a gamepad, with no pointer at all: from the splash through the home menu,
// the first world and its level list into level 1, played with the board's cursor to a win. The
// keys' run is written as an input script too, which the program plays to the same win.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>

#include "input/BoardCursor.h"
#include "input/GreedyBot.h"
#include "input/TouchTestBoard.h"
#include "progress/ProgressTestData.h"
#include "support/Lodestar.h"

using namespace t7;
using engine::Key;
using engine::PadButton;
using engine::Vec2;

namespace {

enum class Via { Keys, Gamepad };

// Presses what a player would, one a frame, and writes each press as an input script's line.
struct KeyPlayer {
    PlayDriver& d;
    Via via;
    std::ostringstream script;
    int pointerEvents = 0;

    void press(const char* what) {
        static const struct {
            const char* what;
            Key key;
            PadButton button;
            const char* keyName;
            const char* buttonName;
        } kPresses[] = {{"up", Key::Up, PadButton::Up, "up", "up"},
                        {"down", Key::Down, PadButton::Down, "down", "down"},
                        {"left", Key::Left, PadButton::Left, "left", "left"},
                        {"right", Key::Right, PadButton::Right, "right", "right"},
                        {"pick", Key::Enter, PadButton::South, "enter", "south"}};
        for (const auto& p : kPresses)
            if (std::string(p.what) == what) {
                if (via == Via::Keys) d.eng->input.keys |= bitOf(p.key);
                else d.eng->input.buttons |= bitOf(p.button);
                script << d.eng->frame() + 1 << (via == Via::Keys ? " key " : " button ")
                       << (via == Via::Keys ? p.keyName : p.buttonName) << "\n";
            }
    }
    void frame() {
        pointerEvents += d.eng->input.pressed || d.eng->input.released;
        d.frames(1);
    }
    void wait(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    bool until(float seconds, const std::function<bool()>& done) {
        for (int i = 0; i < static_cast<int>(seconds * 60) && !done(); ++i) frame();
        return done();
    }

    // The menus: a press brings the ring up on the button a new player wants (Arcade, the first
    // world, level 1), and the next press presses it.
    void through(const char* scene, float seconds) {
        ASSERT_TRUE(until(seconds, [&] { return d.eng->sceneName() == scene; })) << "never reached " << scene;
        wait(20);
        press("pick");
        wait(20);
        press("pick");
        frame();
    }

    // One move of the greedy bot, made with the cursor: to the first jewel, a pick, an arrow.
    bool move(Touch& touch, BoardCursor& cursor) {
        auto pair = GreedyBot().choose(touch);
        if (!pair[0] || !pair[1]) return false;
        const Vec2 from = pair[0]->GetComponent<Jewel>()->PosMap, to = pair[1]->GetComponent<Jewel>()->PosMap;
        for (int steps = 0; cursor.At != from; ++steps) {
            if (steps > 20) return false;
            const char* way = cursor.At.x < from.x ? "right" : cursor.At.x > from.x ? "left"
                            : cursor.At.y < from.y ? "up" : "down";
            press(way);
            frame();
        }
        press("pick");
        frame();
        press(to.x > from.x ? "right" : to.x < from.x ? "left" : to.y > from.y ? "up" : "down");
        frame();
        if (touch.JewelSelected) {  // the board moved meanwhile: let go, and look again
            press("pick");
            frame();
        }
        return true;
    }
};

struct KeysToAWin : ::testing::TestWithParam<Via> {
    PlayDriver d;
    void SetUp() override {
        resetPlayStatics();
        progress_test::resetProgressStatics();
    }
};

TEST_P(KeysToAWin, FromTheSplashToAWinOfLevelOneWithoutThePointer) {
    game::LaunchOptions options;
    options.headless = true;
    std::string error;
    d.eng->loadSceneNow(game::configure(*d.eng, options, error));
    KeyPlayer player{d, GetParam()};

    player.through("HomeScene", 6);
    player.through("WorldSelect", 2);
    player.through("MapSelect", 2);
    ASSERT_TRUE(player.until(2, [&] { return d.eng->sceneName() == "PlayScene"; }));
    ASSERT_EQ(MapLoader::MapPlayer.Level, 1);

    player.wait(6 * 60);  // the board has come in and rests; the cursor is up, the keys being in use
    Touch* t = touch();
    BoardCursor* cursor = t->gameObject()->GetComponent<BoardCursor>();
    ASSERT_TRUE(player.until(200, [&] {
        if (!Menu::IsWin && t->TakesInput() && !t->JewelSelected) player.move(*t, *cursor);
        return Menu::IsWin;
    })) << "no win in 200 s of play; lost " << Menu::IsLose << ", " << engine::DumpLog::lists()["swaps"].size() << " swaps, tiles " << MapLoader::CellNotEmpty << " time " << MapLoader::time;
    EXPECT_EQ(player.pointerEvents, 0);

    if (GetParam() != Via::Keys) return;
    // The keys' script, played by the program from its splash: the same win.
    const std::string script = writeTempFile("keys-to-a-win.txt", "# level 1 by keys\n" + player.script.str());
    const auto data = std::filesystem::temp_directory_path() / ("lodestar-keys-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    const std::string dump = (data / "end.json").string();
    std::filesystem::create_directories(data);
    const auto run = lodestar_tests::lodestar("--headless --seed 1 --until-end --frames " + std::to_string(d.eng->frame() + 60) +
                                              " --data-dir " + data.string() + " --input " + script + " --dump-state " + dump);
    EXPECT_EQ(run.status, 0) << run.output;
    const std::string end = lodestar_tests::readFile(dump);
    EXPECT_NE(end.find("\"Menu.IsWin\": true"), std::string::npos) << "the script did not win level 1";
    EXPECT_EQ(player.script.str().find("press"), std::string::npos) << "the script has a pointer event";
    std::filesystem::remove_all(data);
}

INSTANTIATE_TEST_SUITE_P(KeysAndGamepad, KeysToAWin, ::testing::Values(Via::Keys, Via::Gamepad),
                         [](const auto& info) { return info.param == Via::Keys ? "Keys" : "Gamepad"; });

}  // namespace
