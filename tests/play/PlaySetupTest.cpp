// The play set-up: its timeline, the flags it resets, the background, the labels and the banner,
// the layout of the board on screen and what the state dump shows of it.
#include <gtest/gtest.h>

#include <cmath>

#include "board/CellScript.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "engine/StateDump.h"
#include "input/Touch.h"
#include "play/Effect.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "scenes/Launch.h"
#include "support/PlayDriver.h"

using engine::Vec3;

namespace {

// Dereferences the result of the lookup without a check, so call it only once a play scene holding
// "Screen" is loaded. The pointer belongs to that scene: fetch it again after a reload.
MapLoader* loader(PlayDriver& d) { return d.find("Screen")->GetComponent<MapLoader>(); }

// Plays a level record straight from a scene load, as the level selection does.
void playRecord(PlayDriver& d, const std::string& name, int level, std::int64_t best = 0) {
    Player p;
    p.Level = level;
    p.Name = name;
    p.HightScore = best;
    p.UnLocked = true;
    MapLoader::MapPlayer = p;
    MapLoader::Mode = 1;
    d.loadScene("PlayScene");
}

// Scans the whole grid and stops at the first reference that still points to an object; a grid of
// empty references counts as no jewels.
bool anyJewel() {
    for (auto& j : JewelSpawn::JewelList.cells)
        if (j) return true;
    return false;
}

}  // namespace

// The first frame counts as time zero, so at 60 frames a second something due after t seconds
// shows once 60t + 1 frames have run: 1.5 s is frame 91, and 3.3 s is frame 199 (90 + 1 + 107 +
// 1). Each moment is checked one frame early as well, which pins it to the exact frame.
TEST(PlaySetup, Timeline) {
    PlayDriver d;
    d.startLevel("t4_holes");
    auto* process = d.find("Screen")->GetComponent<Process>();
    EXPECT_FALSE(process->enabled);
    d.frames(90);
    EXPECT_TRUE(CellScript::movedone);
    d.frames(1);  // 1.5 s after the first frame
    EXPECT_FALSE(CellScript::movedone);
    d.frames(107);
    EXPECT_FALSE(JewelSpawn::isRespawn);
    EXPECT_FALSE(process->enabled);
    EXPECT_FALSE(anyJewel());
    d.frames(1);  // 3.3 s after the first frame
    EXPECT_TRUE(JewelSpawn::isRespawn);
    EXPECT_TRUE(process->enabled);
    EXPECT_FALSE(anyJewel());
    // Filling is requested in one frame and the jewels appear in the next, so the frame that sets
    // isRespawn must still show an empty board.
    d.frames(1);
    EXPECT_TRUE(anyJewel());
}

TEST(PlaySetup, ResetsThePerPlayFlags) {
    struct Case {
        std::uint8_t mode;
        // True for classic mode, where the score and both star statics survive the set-up because
        // a level-up loads the scene again in mid-play.
        bool keepsScore;
    };
    for (Case c : {Case{1, false}, Case{0, true}}) {
        SCOPED_TRACE(int(c.mode));
        PlayDriver d;
        // A stale value, so the 200 expected below has to be written while the play is being
        // started, before a frame has run.
        MapLoader::time = 3;
        if (c.mode == 1) d.startLevel("t4_holes");
        else d.startClassic();
        EXPECT_EQ(MapLoader::time, 200);  // when "Screen" is created
        // Left over from an earlier play; the set-up runs when the scene starts.
        MapLoader::score = 1234;
        MapLoader::Starwin = true;
        MapLoader::starwin = ObjRef(d.find("top"));
        Menu::IsWin = Menu::IsLose = Touch::isPause = true;
        Effect::SetCount = 12;
        Effect::bonusLighting = 7;
        Touch::supportTime = 1;
        d.eng->timeScale = 0.5f;
        // One frame is enough for the set-up to run. All the stale values must be in place before
        // it, or the checks below would pass without any reset.
        d.frames(1);
        EXPECT_EQ(d.eng->timeScale, 1);
        EXPECT_NEAR(Touch::supportTime, 7.5f, 1.0f / 60);  // the hint timer may have run one frame
        EXPECT_FALSE(Menu::IsWin);
        EXPECT_FALSE(Menu::IsLose);
        EXPECT_FALSE(Touch::isPause);
        EXPECT_EQ(Effect::SetCount, 0);
        EXPECT_EQ(Effect::bonusLighting, 0);
        EXPECT_EQ(MapLoader::score, c.keepsScore ? 1234 : 0);
        EXPECT_EQ(MapLoader::Starwin, c.keepsScore);
        EXPECT_EQ(static_cast<bool>(MapLoader::starwin), c.keepsScore);
    }
}

// A name that does not begin with a digit, such as t4_holes, falls back to the first background,
// and does so without a line in the log.
TEST(PlaySetup, BackgroundFollowsTheWorldDigit) {
    struct Case {
        const char* name;
        const char* sprite;
    };
    for (Case c : {Case{"101", "bg_1"}, Case{"201", "bg_2"}, Case{"301", "bg_3"}, Case{"t4_holes", "bg_1"}}) {
        PlayDriver d;
        d.startLevel(c.name);
        d.frames(1);
        EXPECT_EQ(loader(d)->BackGround->sprite.name, c.sprite) << c.name;
        EXPECT_TRUE(d.eng->logLines.empty()) << c.name;
    }
    // Classic mode draws one of the first three.
    std::set<std::string> seen;
    // The draw depends on the driver's seed, so twelve fixed seeds give a repeatable sample.
    // Comparing whole sets checks both that each of the three turns up and that no other
    // background does.
    for (std::uint32_t seed = 1; seed <= 12; ++seed) {
        PlayDriver d(seed);
        d.startClassic();
        d.frames(1);
        seen.insert(loader(d)->BackGround->sprite.name);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"bg_1", "bg_2", "bg_3"}));
}

// Levels are numbered through all worlds, 99 to a world, while the label counts within the world:
// 100 becomes 1 and 198 becomes 99. At most two worlds are subtracted, so 305 gives 305 - 198 =
// 107, and the banner, with room for two digits, shows 07.
TEST(PlaySetup, LevelLabelsAndBanner) {
    struct Case {
        int level;
        const char* label;
        const char* tens;
        const char* units;
    };
    const Case cases[] = {
        {7, "7", "digit_0", "digit_7"},     {99, "99", "digit_9", "digit_9"},  {100, "1", "digit_0", "digit_1"},
        {198, "99", "digit_9", "digit_9"},  {199, "1", "digit_0", "digit_1"},  {297, "99", "digit_9", "digit_9"},
        // A classic level past 297: the label shows the whole number, the banner its last two digits.
        {305, "107", "digit_0", "digit_7"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.level);
        PlayDriver d;
        playRecord(d, "t4_holes", c.level, 4321);
        d.frames(1);
        auto* ml = loader(d);
        EXPECT_EQ(ml->TextMenu[2]->text, c.label);
        EXPECT_EQ(ml->TextMenu[1]->text, "4321");
        auto* word = d.find("LevelBanner(Clone)");
        auto* number = d.find("LevelNumber(Clone)");
        ASSERT_NE(word, nullptr);
        ASSERT_NE(number, nullptr);
        EXPECT_EQ(number->GetChild(0)->GetComponent<engine::SpriteDisplay>()->sprite.name, c.tens);
        EXPECT_EQ(number->GetChild(1)->GetComponent<engine::SpriteDisplay>()->sprite.name, c.units);
        // Brackets the banner's life of about two seconds: both objects are there just before it
        // ends and gone just after.
        d.seconds(1.98f);
        EXPECT_NE(d.find("LevelNumber(Clone)"), nullptr);
        d.seconds(0.05f);
        EXPECT_EQ(d.find("LevelBanner(Clone)"), nullptr);
        EXPECT_EQ(d.find("LevelNumber(Clone)"), nullptr);
    }
}

TEST(PlaySetup, ScoreLabelChangesOnlyWithScoreupdate) {
    PlayDriver d;
    d.startLevel("t4_holes");
    d.frames(1);
    auto* ml = loader(d);
    EXPECT_EQ(ml->TextMenu[0]->text, "0");
    // Too large for 32 bits, so the label also proves that the score is kept and printed in 64
    // bits.
    MapLoader::score = 9876543210LL;
    d.frames(1);
    EXPECT_EQ(ml->TextMenu[0]->text, "0");
    ml->Scoreupdate();
    EXPECT_EQ(ml->TextMenu[0]->text, "9876543210");
}

TEST(PlaySetup, ReplayStartsAfresh) {
    PlayDriver d;
    d.startLevel("t4_holes");
    // Runs past the 3.3 s at which the board starts to fill, so there are jewels for the reload to
    // get rid of.
    d.seconds(4);
    MapLoader::score = 500;
    MapLoader::time = 20;
    MapLoader::Starwin = true;
    // Loads at once instead of at a frame's end, so the time is back to 200 before the next frame;
    // the score and star statics are reset only when that frame runs the set-up.
    d.eng->loadSceneNow("PlayScene");
    EXPECT_EQ(MapLoader::time, 200);
    d.frames(1);
    EXPECT_EQ(MapLoader::score, 0);
    EXPECT_FALSE(MapLoader::Starwin);
    EXPECT_FALSE(MapLoader::starwin);
    EXPECT_FALSE(anyJewel());
}

// After the slide the board is centred and seven steps fill 95% of the width; cells and jewels
// share their board positions, and the input scripts' press-cell lands on the jewel.
TEST(PlaySetup, BoardLayoutOnScreen) {
    PlayDriver d;
    d.startLevel("t4_holes");
    // Leaves time for the slide to finish and for the jewels to fall into place; the touch check
    // at the end needs one at rest in cell (2, 3).
    d.seconds(6);
    auto* jewelParent = d.find("Screen")->GetComponent<JewelSpawn>()->parent.get();
    for (int x = 0; x < 7; ++x)
        for (int y = 1; y < 9; ++y) {
            auto* cell = CellScript::Cells(x, y).get();
            // Holes in the level have no cell object.
            if (!cell) continue;
            Vec3 c = cell->worldPosition();
            // One unit in the jewel parent's space is one board step, so whole column and row
            // numbers are local positions.
            Vec3 j = jewelParent->TransformPoint({float(x), float(y), 0});
            EXPECT_NEAR(c.x, j.x, 1e-4) << x << "," << y;
            EXPECT_NEAR(c.y, j.y, 1e-4) << x << "," << y;
        }
    auto* left = CellScript::Cells(0, 1).get();
    auto* right = CellScript::Cells(6, 1).get();
    auto* display = left->GetComponent<engine::SpriteDisplay>();
    const float step = right->worldPosition().x - CellScript::Cells(5, 1)->worldPosition().x;
    // Neighbouring cells overlap a little, so the board shows no seams between them.
    EXPECT_GE(display->drawnSize().x, step);
    EXPECT_LT(display->drawnSize().x, step * 1.03f);
    // The outer columns' centres lie six steps apart; half a cell on either side adds the seventh.
    // With a view 6 units wide, 95% is 5.7 units, or about 0.81 a step.
    const float width = right->worldPosition().x - left->worldPosition().x + step;
    EXPECT_NEAR(width / 6.0f, 0.95f, 0.005f);
    // The outer columns mirror each other about x = 0 when the board is centred, so their
    // positions cancel out.
    EXPECT_NEAR(left->worldPosition().x + right->worldPosition().x, 0, 1e-3);
    // Top of the board below the top bar, bottom on screen.
    EXPECT_LT(jewelParent->TransformPoint({0, 8, 0}).y + step / 2, 3.6f);
    EXPECT_GT(jewelParent->TransformPoint({0, 0, 0}).y - step / 2, -5.0f);

    // Goes the way a scripted press does, from cell to pixel to world point to collider, and must
    // end at the very jewel the grid holds for that cell.
    auto pixel = game::boardCellToScreen(2, 3);
    ASSERT_TRUE(pixel.has_value());
    auto* hit = engine::Physics2D::OverlapPoint(engine::Camera::ScreenToWorldPoint(*pixel).xy());
    ASSERT_NE(hit, nullptr);
    EXPECT_NE(hit->name.find("Jewel"), std::string::npos);
    EXPECT_EQ(hit, JewelSpawn::JewelList(2, 3).get());
}

TEST(PlaySetup, StateDumpShowsTheBoard) {
    PlayDriver d;
    d.startLevel("t4_kinds");
    // Late enough for the slide to be over, with movedone true again, but before the jewels arrive
    // at 3.3 s.
    d.seconds(3);
    auto dump = engine::dumpState(*d.eng);
    auto& s = dump["statics"];
    for (const char* key : {"MapLoader.Mode", "MapLoader.MapPlayer.Name", "MapLoader.MapPlayer.Level",
                            "MapLoader.MapPlayer.HightScore", "MapLoader.time", "MapLoader.score",
                            "MapLoader.CellNotEmpty", "MapLoader.Starwin", "MapLoader.starwin",
                            "MapLoader.TIMEPLAYER", "CellScript.movedone", "CellScript.map"})
        EXPECT_TRUE(s.contains(key)) << key;
    EXPECT_EQ(s["MapLoader.MapPlayer.Name"], "t4_kinds");
    EXPECT_EQ(s["CellScript.movedone"], true);
    int cells = 0, locks = 0, ices = 0;
    bool root = false;
    for (auto& o : dump["objects"]) {
        if (o["name"] == "Cell(Clone)") {
            ++cells;
            for (const char* f : {"Type", "x", "y", "isEmpty"}) EXPECT_TRUE(o["fields"].contains(f)) << f;
        }
        locks += o["name"] == "lock(Clone)";
        ices += o["name"] == "ice(Clone)";
        if (o["name"] == "BoardRoot") {
            root = true;
            EXPECT_NEAR(o["pos"][0].get<float>(), -2.87f, 1e-5);
        }
    }
    // A full board of 7 columns by 9 rows: this level has no holes.
    EXPECT_EQ(cells, 63);
    EXPECT_EQ(locks, 2);
    EXPECT_EQ(ices, 2);
    EXPECT_TRUE(root);
}
