// The win, lose and pause screens: what they show, what they save, and where their buttons lead.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "board/Process.h"
#include "input/TouchTestBoard.h"
#include "play/PauseUI.h"
#include "play/WinUI.h"
#include "progress/ProgressTestData.h"

using namespace t7;
using namespace progress_test;
using engine::Settings;

namespace {

// Settings that count the writes of the level list.
class CountingSettings : public engine::MemorySettings {
public:
    // Only the key of the level list is counted. The value still goes to the base class, so saving
    // and reading back work as with the plain store.
    void setString(const std::string& key, const std::string& value) override {
        if (key == "DATA") ++dataWrites;
        MemorySettings::setString(key, value);
    }
    int dataWrites = 0;
};

// The cast is unchecked and holds only while the driver's engine uses NoAds. The tests compare two
// readings from the same driver, as a new driver brings its own counter.
int adRequests(PlayDriver& d) { return static_cast<engine::NoAds&>(d.eng->ads()).fullScreenRequests; }

// A label of a shown screen's panel.
std::string text(PlayDriver& d, const char* screen, const char* name) {
    auto* ui = d.find(screen);
    auto* o = ui ? findIn(ui, "content")->FindChild(name) : nullptr;
    return o ? o->GetComponent<engine::TextLabel>()->text : "<none>";
}

// Where a scene load asked for went.
bool wentTo(PlayDriver& d, const std::string& scene) { return d.eng->sceneName() == scene; }

// A fresh play scene replaced the old one: its screens are hidden again.
bool playRestarted(PlayDriver& d) { return d.eng->sceneName() == "PlayScene" && !d.find("WinUI") && !d.find("LoseUI"); }

// The best score in the top bar.
std::string topBarBest(PlayDriver& d) {
    auto* o = findIn(d.find("top"), "best");
    return o ? o->GetComponent<engine::TextLabel>()->text : "<none>";
}

void tap(PlayDriver& d, const char* button) {
    auto p = pixelOf(d.find(button));
    d.press(p.x, p.y);
    // The press needs a frame of its own: a press and a release within one frame do nothing on
    // these buttons.
    d.frames(1);
    d.release(p.x, p.y);
    d.frames(2);  // the release, then the scene load at the end of that frame
}

// Tests with a table call SetUp again and replace the driver for each row, because play state such
// as the score and the win flag lives in statics that outlast a driver. What a row stores in the
// settings is written after that replacement.
struct EndScreens : ::testing::Test {
    PlayDriver d{4};
    void SetUp() override {
        resetPlayStatics();
        resetProgressStatics();
    }
    // Level `level` of the saved list, played from the swap fixture, `change` applied to the list.
    void playLevel(int level, const std::function<void(std::vector<Player>&)>& change = {},
                   const std::string& board = swapBoard()) {
        // Level n is at index n - 1. The record takes the name of the file being played, because a
        // win is saved only when the two match. The caller's change runs last and so can override
        // both the name and the unlocking.
        storeProgress([&](std::vector<Player>& l) {
            for (int i = 0; i < level; ++i) l[i].UnLocked = true;
            l[level - 1].Name = "t7_plain";
            if (change) change(l);
        });
        d.startLevel("t7_plain", level, board);
        settle(d);
        d.takeSounds();
    }
    // Sets the time left and the score directly and ends the level by hand, so the result doesn't
    // depend on the board. The one frame lets the win screen start, while its counting is still
    // far from done.
    void win(float timeLeft, std::int64_t score) {
        MapLoader::time = timeLeft;
        MapLoader::score = score;
        menu()->Win();
        d.frames(1);
    }
};

// ---------------------------------------------------------------- win screen

TEST_F(EndScreens, WinShowsTheFinalScoreWithItsTimeBonusTheBestAndTheStarsAndSavesThem) {
    // Each whole second left is worth 500 points, and the stars are judged on the sum. With 10.9 s
    // and 1000 points, ten seconds give 5000, so the final score is 6000 and earns one star.
    struct Case {
        const char* name;
        float timeLeft;
        std::int64_t score, storedBest;
        int storedStars;
        std::int64_t final, bonus;
        int stars;
        std::int64_t savedBest;
        int savedStars;
    };
    // The rows at the star limits leave 0.5 s, which is no whole second, so the score reaches the
    // limit unchanged. The last row makes 60000 + 20 * 500 = 70000, below the stored 90000.
    const Case cases[] = {
        {"10.9 s left: ten whole seconds", 10.9f, 1000, 0, 0, 6000, 5000, 1, 6000, 1},
        {"60000: one star", 0.5f, 60000, 0, 0, 60000, 0, 1, 60000, 1},
        {"60001: two stars", 0.5f, 60001, 0, 0, 60001, 0, 2, 60001, 2},
        {"80000: two stars", 0.5f, 80000, 0, 0, 80000, 0, 2, 80000, 2},
        {"80001: three stars", 0.5f, 80001, 0, 0, 80001, 0, 3, 80001, 3},
        {"below the best: the best stays", 20.0f, 60000, 90000, 3, 70000, 10000, 2, 90000, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        d = PlayDriver(4);
        playLevel(5, [&](std::vector<Player>& l) {
            l[4].HightScore = c.storedBest;
            l[4].Stars = c.storedStars;
        });
        win(c.timeLeft, c.score);
        EXPECT_TRUE(Editor::down) << "the board takes no more input";

        // Saved at once: best values only grow, and level 6 opens.
        const std::vector<Player> saved = savedList();
        EXPECT_EQ(saved[4].HightScore, c.savedBest);
        EXPECT_EQ(saved[4].Stars, c.savedStars);
        EXPECT_TRUE(saved[5].UnLocked);
        EXPECT_EQ(MapLoader::MapPlayer, saved[5]) << "the screen's buttons now work on level 6";

        // The numbers count up and the stars land one after another, each with its sound.
        d.seconds(0.3f);
        // The count must still be running at 0.3 s and be finished at 2 s, so a change to the
        // animation's length has to stay between the two.
        EXPECT_NE(text(d, "WinUI", "score"), std::to_string(c.final));
        d.seconds(1.7f);
        EXPECT_EQ(text(d, "WinUI", "score"), std::to_string(c.final));
        EXPECT_EQ(text(d, "WinUI", "best"), std::to_string(std::max(c.storedBest, c.final)));
        EXPECT_EQ(text(d, "WinUI", "bonus"), std::to_string(c.bonus));
        // These are the stars of this run, not the saved ones: the last row shows two while three
        // stay in the list.
        EXPECT_EQ(d.find("StarParent")->childCount(), c.stars);
        const auto sounds = d.takeSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "star"), c.stars);
    }
}

// Another copy of the game saved level 5 with a better result, and won level 40, while this play
// ran: this win lowers nothing of it, and shows the best that is saved.
TEST_F(EndScreens, AWinNeverLowersWhatAnotherCopySavedMeanwhile) {
    playLevel(5);
    ASSERT_EQ(MapLoader::MapPlayer.HightScore, 0) << "the play's copy of the record";
    std::vector<Player> meanwhile = savedList();
    meanwhile[4].HightScore = 95000;
    meanwhile[4].Stars = 3;
    meanwhile[39].UnLocked = true;
    meanwhile[39].Stars = 1;
    meanwhile[40].UnLocked = true;
    SettingsSerializer other;
    other.Maps = meanwhile;
    other.SavePref();

    win(10.0f, 60000);  // 65000 with the time bonus: two stars
    const std::vector<Player> saved = savedList();
    EXPECT_EQ(saved[4].HightScore, 95000);
    EXPECT_EQ(saved[4].Stars, 3);
    EXPECT_TRUE(saved[5].UnLocked);
    EXPECT_EQ(saved[39], meanwhile[39]);
    EXPECT_TRUE(saved[40].UnLocked);
    d.seconds(2.0f);
    EXPECT_EQ(text(d, "WinUI", "best"), "95000");
}

TEST_F(EndScreens, TheWonLevelAndTheLevelItOpensAreOneStoreWrite) {
    // The store goes in before playLevel, so the level list is written to it and not to the store
    // it replaces. The raw pointer only observes; the engine takes the object over and must
    // outlive its use here.
    auto counting = std::make_unique<CountingSettings>();
    CountingSettings* store = counting.get();
    d.eng->setSettings(std::move(counting));
    playLevel(7);
    // Taken after playLevel, whose preparation writes the list too, so that only the writes of the
    // win are counted.
    const int before = store->dataWrites;
    win(30.0f, 2000);
    EXPECT_EQ(store->dataWrites, before + 1);
    const std::vector<Player> saved = savedList();
    // 2000 points and 30 s at 500 each make 17000.
    EXPECT_EQ(saved[6].HightScore, 17000);
    EXPECT_TRUE(saved[7].UnLocked);
}

// After the win the play has moved on to the next level's record, so "menu" and "next" act on
// it, while "restart" plays the level just won again (for more stars); the last level has no next
// one. The back key is "menu".
TEST_F(EndScreens, WinningTheLastLevelsOfAWorldAndOfTheGame) {
    struct Case {
        int level;
        const char* button;   // nullptr: the back key
        int plays;            // the level "restart" or "next" plays, or 0
        const char* scene;    // or the scene it goes to
        int world;            // the level list it opens (menu)
    };
    const Case cases[] = {
        {99, "menu", 0, "MapSelect", 1},     {99, "next", 100, "", 0},      {99, "restart", 99, "", 0},
        {99, nullptr, 0, "MapSelect", 1},
        {296, "menu", 0, "MapSelect", 2},    {296, "next", 297, "", 0},     {296, "restart", 296, "", 0},
        {297, "menu", 0, "MapSelect", 2},    {297, "next", 0, "HomeScene", 0}, {297, "restart", 297, "", 0},
        {297, nullptr, 0, "MapSelect", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.level) + " " + (c.button ? c.button : "back key"));
        SetUp();
        d = PlayDriver(4);
        playLevel(c.level);
        win(40.0f, 50000);
        EXPECT_EQ(topBarBest(d), "70000") << "the top bar behind the panel shows the new best too";
        const std::vector<Player> saved = savedList();
        ASSERT_EQ(saved.size(), 297u) << "no record after the last level";
        EXPECT_EQ(saved[c.level - 1].HightScore, 70000) << "the win is saved, the last level's too";
        EXPECT_EQ(saved[c.level - 1].Stars, 2);
        if (c.level < 297) {
            EXPECT_TRUE(saved[c.level].UnLocked);
        }
        EXPECT_EQ(MapLoader::MapPlayer.Level, std::min(c.level + 1, 297));

        const int ads = adRequests(d);
        if (c.button) {
            tap(d, c.button);
        } else {
            d.back();
            d.frames(1);
        }
        if (c.plays) {
            EXPECT_TRUE(playRestarted(d));
            EXPECT_EQ(MapLoader::MapPlayer.Level, c.plays);
            if (c.plays == c.level) {
                EXPECT_EQ(MapLoader::MapPlayer.HightScore, 70000) << "with the best score just saved";
                EXPECT_EQ(topBarBest(d), "70000");
            }
            EXPECT_EQ(adRequests(d), ads + 1) << "an advertisement first";
        } else {
            EXPECT_TRUE(wentTo(d, c.scene));
            if (std::string(c.scene) == "MapSelect") {
                EXPECT_EQ(WorldData::world, c.world);
            }
        }
    }
}

// "menu" opens the level list of the play's own world, also at the ends of the worlds. After a win
// the play's level is the one the win opened (the last level opens none).
TEST_F(EndScreens, MenuOpensTheLevelListOfThePlaysOwnWorld) {
    struct Case {
        int level;
        int lost, paused, won;  // the world index "menu" opens from each screen
    };
    const Case cases[] = {
        {1, 0, 0, 0}, {99, 0, 0, 1}, {100, 1, 1, 1}, {198, 1, 1, 2}, {199, 2, 2, 2}, {297, 2, 2, 2},
    };
    for (const Case& c : cases) {
        for (const char* screen : {"LoseUI", "PauseUI", "WinUI"}) {
            SCOPED_TRACE(std::string(screen) + " of level " + std::to_string(c.level));
            SetUp();
            d = PlayDriver(4);
            playLevel(c.level);
            const std::string s = screen;
            if (s == "LoseUI") {
                MapLoader::time = 0.01f;  // the time runs out
                d.frames(2);
                ASSERT_NE(d.find("LoseUI"), nullptr);
                const auto p = pixelOf(d.find("menu"));
                d.press(p.x, p.y);
                d.frames(1);
            } else if (s == "PauseUI") {
                d.back();
                d.frames(2);
                ASSERT_NE(d.find("PauseUI"), nullptr);
                tap(d, "menu");
            } else {
                win(40.0f, 50000);
                tap(d, "menu");
            }
            d.seconds(0.5f);
            ASSERT_EQ(d.eng->sceneName(), "MapSelect");
            const int world = s == "LoseUI" ? c.lost : s == "PauseUI" ? c.paused : c.won;
            EXPECT_EQ(WorldData::world, world);
            ASSERT_EQ(WorldData::Maps.size(), 99u);
            EXPECT_EQ(WorldData::Maps.front().Level, 99 * world + 1) << "the list shows that world's levels";
        }
    }
}

TEST_F(EndScreens, OnlyAReleaseOverThePressedButtonActs) {
    playLevel(3);
    win(40.0f, 1000);
    // Clears the sounds of the win, since the check after the press expects the click and nothing
    // else.
    d.takeSounds();
    // This pointer, and the lambda that uses it, hold only as long as the scene does. The last tap
    // replaces the scene, so nothing after it may use them.
    auto* next = d.find("next");
    auto sprite = [&] { return next->GetComponent<engine::SpriteDisplay>()->sprite.name; };
    const auto over = pixelOf(next), away = pixelOf(d.find("menu"));

    // Pressed on "next": its pressed look and a click; released over "menu": nothing.
    d.press(over.x, over.y);
    d.frames(1);
    EXPECT_EQ(sprite(), "btn_next_pressed");
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"click"});
    // The pointer moves while still held, and the frames in between let the button see it leave
    // before the release comes.
    d.eng->input.pointer = {away.x, away.y, 0};
    d.frames(3);
    d.release(away.x, away.y);
    d.frames(2);
    EXPECT_EQ(sprite(), "btn_next");
    EXPECT_NE(d.find("WinUI"), nullptr) << "nothing happened";

    // A press and a release in one frame: nothing either.
    d.press(over.x, over.y);
    d.release(over.x, over.y);
    d.frames(2);
    EXPECT_EQ(sprite(), "btn_next");
    EXPECT_NE(d.find("WinUI"), nullptr);

    // Pressed and released over "next": the next level.
    tap(d, "next");
    EXPECT_TRUE(playRestarted(d));
    EXPECT_EQ(MapLoader::MapPlayer.Level, 4);
}

// The played file is "t7_plain" while the saved record of level 1 names another, so the win has no
// record to go to. The stored list must stay the same to the last character, and the current
// record must not move on to level 2.
TEST_F(EndScreens, ALevelFileTriedOutInPlaceOfALevelIsNotSaved) {
    storeProgress();
    d.startLevel("t7_plain", 1, swapBoard());  // the saved level 1 is file "101"
    settle(d);
    const std::string before = Settings::GetString("DATA");
    win(40.0f, 1000);
    EXPECT_EQ(Settings::GetString("DATA"), before);
    EXPECT_EQ(MapLoader::MapPlayer.name(), "t7_plain");
}

// ---------------------------------------------------------------- lose screen

TEST_F(EndScreens, ALostClassicGameKeepsTheBestClassicScore) {
    struct Case {
        const char* stored;
        const char* shown;
        bool setAside;
    };
    // The game ends with 1200 points, so 900 is beaten and 1500 stays. "12abc" is no whole number:
    // it counts as no best score, and the text is kept under a second key. Reading it as 12 would
    // show 1200 as well, so only that second key tells the two apart.
    const Case cases[] = {{"900", "1200", false}, {"1500", "1500", false}, {"12abc", "1200", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        SetUp();
        d = PlayDriver(5);
        Settings::SetString("ClassicHightScore", c.stored);
        d.startClassic(swapBoard());
        d.seconds(8.0f);
        MapLoader::score = 1200;
        // Brings about the loss without playing: the hint is taken down, the board is left without
        // a move, and the zeroed timer makes the play look for one within the next two frames. It
        // finds none and shows the lose screen.
        touch()->removeSupportEffect(touch()->SupportObj);
        removeAllMoves();
        Touch::supportTimeRp = 0;
        d.frames(2);
        ASSERT_NE(d.find("LoseUI"), nullptr);
        EXPECT_EQ(text(d, "LoseUI", "title"), "No more moves");
        EXPECT_EQ(text(d, "LoseUI", "message"), "You reached level 1");
        EXPECT_EQ(Settings::GetString("ClassicHightScore"), c.shown);
        EXPECT_EQ(text(d, "LoseUI", "score"), "1200");
        EXPECT_EQ(text(d, "LoseUI", "best"), c.shown);
        EXPECT_EQ(Settings::GetString("ClassicHightScore.broken"), c.setAside ? c.stored : "");
    }
}

TEST_F(EndScreens, TheLoseScreensButtonsActAtOnce) {
    struct Case {
        bool classic;
        const char* button;
    };
    const Case cases[] = {{false, "restart"}, {false, "menu"}, {false, nullptr},
                          {true, "restart"},  {true, "menu"},  {true, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.classic ? "classic " : "level ") + (c.button ? c.button : "back key"));
        SetUp();
        d = PlayDriver(5);
        Settings::SetString("ClassicHightScore", "777");
        if (c.classic) {
            d.startClassic(swapBoard());
            settle(d);
            MapLoader::MapPlayer.Level = 4;  // classic level 4 of a running game
        } else {
            playLevel(120);
        }
        MapLoader::score = 300;
        touch()->LoseUI->SetActive(true);
        d.frames(1);
        const int ads = adRequests(d);
        if (c.button) {
            const auto p = pixelOf(d.find(c.button));
            d.press(p.x, p.y);  // no release needed
        } else {
            d.back();  // as "menu"
        }
        d.frames(1);
        if (!c.button || std::string(c.button) == "menu") {
            EXPECT_TRUE(wentTo(d, c.classic ? "HomeScene" : "MapSelect"));
            if (!c.classic) {
                EXPECT_EQ(WorldData::world, 1);
            }
            continue;
        }
        EXPECT_TRUE(playRestarted(d));
        EXPECT_EQ(adRequests(d), ads + 1);
        if (c.classic) {
            EXPECT_EQ(MapLoader::MapPlayer.Level, 1) << "a new classic game";
            EXPECT_EQ(MapLoader::MapPlayer.name(), "classic");
            EXPECT_EQ(MapLoader::MapPlayer.HightScore, 777);
            EXPECT_EQ(MapLoader::Mode, 0);
            EXPECT_EQ(MapLoader::score, 0);
        } else {
            EXPECT_EQ(MapLoader::MapPlayer.Level, 120) << "the same level again";
        }
    }
}

// Everything the frame shows, a line an item, to the last bit of every position, size, turn and colour.
std::vector<std::string> picture(PlayDriver& d) {
    std::vector<std::string> lines;
    for (const engine::DrawItem& i : d.eng->buildDrawList().items) {
        std::ostringstream out;
        // Hexadecimal floats keep every bit. The default of six significant digits would print
        // 1.0000001 as 1 and hide a slow motion.
        out << std::hexfloat << i.sprite << i.text << ' ' << i.center.x << ' ' << i.center.y << ' ' << i.size.x
            << ' ' << i.size.y << ' ' << i.rotation << ' ' << i.color.r << ' ' << i.color.g << ' ' << i.color.b
            << ' ' << i.color.a;
        lines.push_back(out.str());
    }
    return lines;
}

// The first item two pictures draw differently ("" when they are the same).
std::string firstChange(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Runs to the end of the longer picture, so an item that appears or vanishes counts as a
    // change. Items are paired by their place in the drawing order, so one inserted early is
    // reported where the shift begins.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            return (i < a.size() ? a[i] : "(nothing)") + " -> " + (i < b.size() ? b[i] : "(nothing)");
    return "";
}

TEST_F(EndScreens, TheBoardComesToRestBehindTheWinAndTheLoseScreen) {
    // A bomb, lightning for a row and a column, a clock and a colour bomb, each with its idle
    // motion, and the star jewel with its sparkle.
    std::istringstream plain(swapBoard({{{4, 7}, 9}}));
    // Keyed by column and row. Each letter is appended to the jewel's number in the board text and
    // gives that jewel its power.
    const std::map<std::pair<int, int>, char> powers = {{{1, 3}, 'b'}, {{3, 4}, 'r'}, {{5, 5}, 'c'}, {{2, 6}, 't'}};
    std::string board, entry;
    // The text lists the highest row first, so y counts down while the entries are read. Reading
    // by entry swallows the blanks and line ends, which are put back here: a blank within a row, a
    // line end after its last column.
    for (int y = kBoardRows - 1; y >= 0; --y)
        for (int x = 0; x < kBoardCols && plain >> entry; ++x) {
            if (auto p = powers.find({x, y}); p != powers.end()) entry += p->second;
            board += entry + (x + 1 < kBoardCols ? " " : "\n");
        }
    for (const bool won : {true, false}) {
        SCOPED_TRACE(won ? "won" : "lost");
        SetUp();
        d = PlayDriver(4);
        playLevel(5, {}, board);
        // Sets the flag and calls ShowStar by hand, so the star jewel appears without the play
        // having to earn it.
        Process::showstar = true;
        d.find("Screen")->GetComponent<Process>()->ShowStar();
        d.seconds(3.0f);  // the flying star has landed and the sparkle runs
        const auto playing = picture(d);
        d.seconds(0.25f);
        // Proves that the comparison notices motion on this board. Without it, the equality at the
        // end would also hold for a picture that never changes.
        ASSERT_NE(firstChange(playing, picture(d)), "") << "the board moves while the play runs";

        if (won) {
            win(30, 50000);
        } else {
            // One frame lasts about 0.017 s, so the 0.01 s left runs out in the first frame, and
            // the second lets the loss take effect.
            MapLoader::time = 0.01f;
            d.frames(2);
        }
        ASSERT_EQ(Menu::ended(), true);
        d.seconds(7.0f);  // the longest idle round (the colour bomb's turn) is 6 s
        // By now the end screen's own motion is over too: the win screen's score has finished
        // counting and its stars have landed.
        const auto resting = picture(d);
        d.seconds(1.0f);
        EXPECT_EQ(firstChange(resting, picture(d)), "") << "the picture behind and on the end screen stands still";
    }
}

// ---------------------------------------------------------------- pause screen

TEST_F(EndScreens, ThePauseScreensButtonsAndTheBackKey) {
    struct Case {
        const char* button;  // nullptr: the back key
        // Clicks from the pause screen's answer alone, as the sounds of pausing are dropped first.
        // A tapped button gives two, the back key one.
        int clicks;
    };
    const Case cases[] = {{"resume", 2}, {nullptr, 1}, {"restart", 2}, {"menu", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button ? c.button : "back key");
        SetUp();
        d = PlayDriver(4);
        playLevel(150);
        d.back();
        d.frames(2);
        ASSERT_NE(d.find("PauseUI"), nullptr);
        // Game time stands still from here on, yet the frames run below must still handle input,
        // or the screen could not be left.
        EXPECT_EQ(engine::Time::timeScale(), 0.0f);
        EXPECT_TRUE(Editor::down);
        EXPECT_FALSE(Menu::isRun);
        d.takeSounds();
        const int ads = adRequests(d);
        if (c.button) {
            tap(d, c.button);
        } else {
            d.back();
            d.frames(1);
        }
        const auto sounds = d.takeSounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), "click"), c.clicks);
        // The time scale is global and outlasts the scene. Left at 0, it would freeze the
        // restarted play or the level list, so every way out has to set it back.
        EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        EXPECT_EQ(adRequests(d), ads) << "no advertisement from the pause screen";
        const std::string button = c.button ? c.button : "";
        if (button == "restart") {
            EXPECT_TRUE(playRestarted(d));
            EXPECT_EQ(MapLoader::MapPlayer.Level, 150);
        } else if (button == "menu") {
            EXPECT_EQ(d.eng->sceneName(), "MapSelect");
            // Level 150 is in the second world, as (150 - 1) / 99 is 1.
            EXPECT_EQ(WorldData::world, 1);
        } else {
            // Resuming has to undo everything that pausing did: the screen, the pause flag, the
            // input lock and the stopped play.
            EXPECT_EQ(d.find("PauseUI"), nullptr);
            EXPECT_FALSE(Touch::isPause);
            EXPECT_FALSE(Editor::down);
            EXPECT_TRUE(Menu::isRun);
            // The back key pauses again, and resumes again.
            d.back();
            // A second round shows that the screen can be opened and closed again within the same
            // scene, with no state left over from the first.
            d.frames(2);
            EXPECT_NE(d.find("PauseUI"), nullptr);
            EXPECT_EQ(engine::Time::timeScale(), 0.0f);
            d.back();
            d.frames(1);
            EXPECT_EQ(d.find("PauseUI"), nullptr);
            EXPECT_EQ(engine::Time::timeScale(), 1.0f);
        }
    }
}

// The clock of a play starts 5 s after its scene loads, however the play was reached: a restart
// from a pause screen shown for the second time, or a pause and resume while the board fills.
TEST_F(EndScreens, EveryStartOfAPlayBeginsItsClockWhereAFreshStartDoes) {
    for (const bool restart : {true, false}) {
        SCOPED_TRACE(restart ? "pause, resume, pause, restart" : "pause and resume while the board fills");
        SetUp();
        d = PlayDriver(4);
        playLevel(12);
        if (restart) {
            for (int i = 0; i < 3; ++i) {  // pause, resume, pause
                d.back();
                d.frames(2);
            }
            ASSERT_NE(d.find("PauseUI"), nullptr);
            tap(d, "restart");
            ASSERT_TRUE(playRestarted(d));
        } else {
            d.loadScene("PlayScene");
            d.frames(1);
        }
        d.seconds(2.0f);
        if (!restart) {
            d.back();
            d.seconds(1.0f);
            d.back();
            d.frames(1);
            ASSERT_EQ(d.find("PauseUI"), nullptr);
        }
        d.seconds(1.8f);  // 3.8 s of game time: the board is filled, the clock has not started
        EXPECT_FALSE(Menu::isRun);
        EXPECT_FLOAT_EQ(MapLoader::time, 200.0f);
        d.seconds(restart ? 1.5f : 2.5f);  // past 5 s of game time (the pause stood still)
        EXPECT_TRUE(Menu::isRun);
        EXPECT_LT(MapLoader::time, 200.0f);
    }
}

TEST_F(EndScreens, TheClassicPauseScreenHasNoRestart) {
    d.startClassic(swapBoard());
    settle(d);
    d.back();
    d.frames(2);
    EXPECT_EQ(d.find("restart"), nullptr);
    // Without "restart" the two remaining buttons sit evenly around the middle, 0.6 to either
    // side. The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(d.find("menu")->localPosition, (engine::Vec3{0.6f, 0, 0}));
    EXPECT_EQ(d.find("resume")->localPosition, (engine::Vec3{-0.6f, 0, 0}));
}

}  // namespace
