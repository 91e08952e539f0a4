// Board cells: locks and ice, layer hits, effect breaks, the last cell.
#include <gtest/gtest.h>

#include <utility>

#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "play/MapLoader.h"
#include "support/PlayDriver.h"

using engine::Vec3;

namespace {

// t4_kinds, bottom two rows:  y=1: 3 5 2 1 1 1 1   y=0: 24 35 14 15 1 1 1   (all else 1)
Cell* cellAt(int x, int y) {
    // A position that holds no object gives null, and so does an object without a Cell component.
    // Most tests here dereference the result directly, so they must name a position where the
    // fixture has a cell.
    auto* o = CellScript::Cells(x, y).get();
    return o ? o->GetComponent<Cell>() : nullptr;
}

// Returns a copy, so a list fetched before a hit does not grow with it; call again after each
// change.
std::vector<std::string> clipsOf(Cell* c) { return c->gameObject()->GetComponent<engine::ClipPlayer>()->played; }

// A start position without any run: neighbours differ along rows and columns.
std::string calmBoard() {
    std::string s;
    // Rows are written from y = 8 down to y = 0. One step along a row changes the sum by 1 and one
    // step up a column by 2, neither a multiple of 5, so neighbours cannot match. Row 8 starts at
    // 16 % 5 and reads 1 2 3 4 0 1 2; row 7 starts at 14 % 5 and reads 4 0 1 2 3 4 0.
    for (int y = 8; y >= 0; --y) {
        for (int x = 0; x < 7; ++x) s += std::to_string((x + 2 * y) % 5) + (x < 6 ? " " : "\n");
    }
    return s;
}

}  // namespace

TEST(Cell, LockAndIceSitOverTheirCell) {
    struct Case {
        int x, y;
        const char* sprite;
        const char* effect;  // "" for none
        Vec3 scale;
    };
    // For two-digit codes the tens digit picks the layer sprite and the units digit the effect, 4
    // for a lock and 5 for ice: 24 shows cell_layer_2 under a lock. A one-digit code names its
    // layer sprite directly and has no effect child.
    const Case cases[] = {
        {0, 0, "cell_layer_2", "lock(Clone)", {1, 1, 1}},     // 24
        {1, 0, "cell_layer_3", "ice(Clone)", {0.4f, 0.41f, 1}},  // 35
        {2, 0, "cell_layer_1", "lock(Clone)", {1, 1, 1}},     // 14
        {3, 0, "cell_layer_1", "ice(Clone)", {0.4f, 0.41f, 1}},  // 15
        {0, 1, "cell_layer_3", "", {}},                        // 3
        {1, 1, "cell_layer_5", "", {}},                        // 5
        {4, 4, "cell_layer_1", "", {}},                        // 1
    };
    PlayDriver d;
    d.startLevel("t4_kinds");
    d.frames(1);
    for (auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Cell* cell = cellAt(c.x, c.y);
        ASSERT_NE(cell, nullptr);
        auto* obj = cell->gameObject();
        EXPECT_EQ(cell->x, c.x);
        EXPECT_EQ(cell->y, c.y);
        // Type starts as the whole code, 24 rather than 2; the two part ways once the cell is hit.
        EXPECT_EQ(cell->Type, CellScript::map(c.x, c.y));
        EXPECT_EQ(obj->GetComponent<engine::SpriteDisplay>()->sprite.name, c.sprite);
        if (!*c.effect) {
            EXPECT_EQ(obj->childCount(), 0);
            continue;
        }
        ASSERT_EQ(obj->childCount(), 1);
        auto* effect = obj->GetChild(0);
        EXPECT_EQ(effect->name, c.effect);
        EXPECT_EQ(effect->localPosition, Vec3(0, 0, -1.2f));
        EXPECT_EQ(effect->localScale, c.scale);
        // The break animation must not run while the lock or ice is intact, so its animator starts
        // disabled.
        EXPECT_FALSE(effect->GetComponent<engine::Animator>()->isEnabled());
    }
}

TEST(Cell, LayerHitsPlayTheirClipsAndCountTheCellOffOnce) {
    struct Case {
        int x, y, hits;
    };
    // In playing order, for the steps 3 to 2, 2 to 1 and 1 to 0. The five-layer cell goes 5 to 4
    // and 4 to 3 without a clip, so both cases end with the same list.
    const std::vector<std::string> clips = {"redtoblue", "bluetogray", "graytotranf"};
    for (Case c : {Case{0, 1, 3}, Case{1, 1, 5}}) {
        SCOPED_TRACE(c.hits);
        PlayDriver d;
        d.startLevel("t4_kinds");
        d.frames(1);
        // The count is static and covers the whole board, so the test compares against this
        // baseline instead of a fixed number.
        const int before = MapLoader::CellNotEmpty;
        Cell* cell = cellAt(c.x, c.y);
        for (int i = 1; i <= c.hits; ++i) {
            EXPECT_FALSE(cell->isEmpty);
            cell->playAnimation();
            EXPECT_EQ(cell->Type, c.hits - i);
            // Layers don't count, cells do: with three layers, hits 1 and 2 leave the count alone
            // and hit 3 lowers it by one.
            EXPECT_EQ(MapLoader::CellNotEmpty, i < c.hits ? before : before - 1) << "hit " << i;
        }
        EXPECT_TRUE(cell->isEmpty);
        EXPECT_EQ(clipsOf(cell), clips);  // only the last three layers have clips
        // A cleared cell stays cleared and is not counted off again.
        cell->playAnimation();
        EXPECT_EQ(cell->Type, 0);
        EXPECT_EQ(MapLoader::CellNotEmpty, before - 1);
        EXPECT_EQ(clipsOf(cell).size(), 3u);
        EXPECT_EQ(CellScript::map(c.x, c.y), c.hits);  // layer hits never touch the board map
    }
}

// The layers and the sound come from what breaks, also after layer hits have lowered Type on the
// lock or ice cell (24 to 23, 15 to 14).
TEST(Cell, EffectBreakLeavesAPlainCellOfItsTensDigit) {
    struct Case {
        int x, y, layers;
        const char* sound;
        int hitsBefore;
    };
    for (Case c : {Case{0, 0, 2, "lockcash", 0}, Case{1, 0, 3, "icecash", 0}, Case{2, 0, 1, "lockcash", 0},
                   Case{0, 0, 2, "lockcash", 1}, Case{3, 0, 1, "icecash", 1}, Case{1, 0, 3, "icecash", 2}}) {
        SCOPED_TRACE(c.sound + std::to_string(c.layers) + " after " + std::to_string(c.hitsBefore) + " hits");
        PlayDriver d;
        d.startLevel("t4_kinds");
        d.frames(1);
        // Empties the sounds gathered since the start, so that the later comparison sees those of
        // the break alone.
        d.takeSounds();
        Cell* cell = cellAt(c.x, c.y);
        auto* obj = cell->gameObject();
        // Fetched before the break, because the child is still needed afterwards to check its
        // animator.
        auto* effect = obj->GetChild(0);
        for (int i = 0; i < c.hitsBefore; ++i) cell->playAnimation();
        cell->RemoveCellEffect();
        // The layers come from the code on the board map, not from the lowered Type: 35 hit twice
        // has Type 33, yet the break leaves 3.
        EXPECT_EQ(cell->Type, c.layers);
        // Unlike a layer hit, a break does write the board map, replacing 24 with 2.
        EXPECT_EQ(CellScript::map(c.x, c.y), c.layers);
        EXPECT_EQ(d.takeSounds(), std::vector<std::string>{c.sound});
        EXPECT_TRUE(effect->GetComponent<engine::Animator>()->isEnabled());  // it plays its break
        // Checks both sides of the limit: after 29 frames the effect is still there, and the 30th
        // removes it.
        d.frames(29);
        EXPECT_EQ(obj->childCount(), 1);
        d.frames(1);
        EXPECT_EQ(obj->childCount(), 0);  // gone 0.5 s after the break
        // A second break does nothing; the layers are then hit off one by one.
        cell->RemoveCellEffect();
        EXPECT_EQ(cell->Type, c.layers);
        EXPECT_TRUE(d.takeSounds().empty());
        const int before = MapLoader::CellNotEmpty;
        for (int i = 0; i < c.layers; ++i) cell->playAnimation();
        EXPECT_TRUE(cell->isEmpty);
        EXPECT_EQ(MapLoader::CellNotEmpty, before - 1);
    }
}

// A layer hit takes the selection marker away, never the lock or ice: the board map still says
// the cell is locked or iced.
TEST(Cell, LayerHitLeavesTheLockAndTheIce) {
    for (auto [x, y] : {std::pair{0, 0}, std::pair{3, 0}}) {  // 24 and 15
        for (const bool marked : {false, true}) {
            SCOPED_TRACE(std::to_string(x) + (marked ? " with a marker" : ""));
            PlayDriver d;
            d.startLevel("t4_kinds");
            d.frames(1);
            Cell* cell = cellAt(x, y);
            auto* effect = cell->gameObject()->GetChild(0);
            // Created after the effect was fetched as child 0, so the two pointers can't be mixed
            // up.
            auto* marker = marked ? engine::Object::Create("SelectMarker", cell->gameObject()) : nullptr;
            cell->playAnimation();
            EXPECT_FALSE(effect->removed());
            if (marker) {
                EXPECT_TRUE(marker->removed());
            }
            // One child remains with or without a marker, namely the lock or ice.
            EXPECT_EQ(cell->gameObject()->childCount(), 1);
        }
    }
}

TEST(Cell, EffectBreakOnAPlainCellDoesNothing) {
    PlayDriver d;
    d.startLevel("t4_kinds");
    d.frames(1);
    d.takeSounds();
    Cell* cell = cellAt(2, 1);  // code 2
    cell->RemoveCellEffect();
    EXPECT_EQ(cell->Type, 2);
    EXPECT_EQ(CellScript::map(2, 1), 2);
    EXPECT_TRUE(d.takeSounds().empty());
}

TEST(Cell, EffectBreakWithoutItsEffectObjectStillSounds) {
    PlayDriver d;
    d.startLevel("t4_kinds");
    d.frames(1);
    d.takeSounds();
    Cell* cell = cellAt(3, 0);  // code 15
    // Takes the ice away beforehand: the new Type and the sound must follow from code 15, not from
    // finding the child.
    engine::Object::Destroy(cell->gameObject()->GetChild(0));
    cell->RemoveCellEffect();
    EXPECT_EQ(cell->Type, 1);
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{"icecash"});
}

TEST(Cell, EffectBreakStartsTheProcessingOfItsJewel) {
    PlayDriver d;
    // A board without runs keeps jewels from matching by themselves, so the jewel at (0, 0) can
    // come to rest before the break.
    d.startLevel("t4_kinds", 1, calmBoard());
    d.seconds(6);
    auto* held = JewelSpawn::JewelList(0, 0).get();
    ASSERT_NE(held, nullptr);
    auto* jewel = held->GetComponent<Jewel>();
    // A column outside the board's 0 to 6 serves as a probe: processing writes the real column
    // back, which shows that it ran.
    jewel->x = -5;
    d.frames(2);
    EXPECT_EQ(jewel->x, -5);  // at rest, nothing processes it
    // This cell has code 24, so there is a lock to break; on a plain cell the call would do
    // nothing.
    cellAt(0, 0)->RemoveCellEffect();
    d.frames(1);
    EXPECT_EQ(jewel->x, 0);
}

TEST(Cell, LastCellReleasesTheStarOnce) {
    PlayDriver d;
    d.startLevel("t4_pair");
    d.frames(1);
    // The rest of the test relies on exactly two cells being left, each cleared by a single hit.
    ASSERT_EQ(MapLoader::CellNotEmpty, 2);
    cellAt(0, 0)->playAnimation();
    EXPECT_FALSE(MapLoader::Starwin);
    EXPECT_FALSE(Process::showstar);
    cellAt(1, 0)->playAnimation();
    EXPECT_EQ(MapLoader::CellNotEmpty, 0);
    EXPECT_TRUE(MapLoader::Starwin);
    EXPECT_TRUE(Process::showstar);
    // Lowers the flag by hand, so that a second release by the hits below would show.
    Process::showstar = false;
    cellAt(0, 0)->playAnimation();
    cellAt(1, 0)->playAnimation();
    EXPECT_FALSE(Process::showstar);
    EXPECT_EQ(MapLoader::CellNotEmpty, 0);
}

TEST(Cell, ClassicHitOnlyTakesTheMarkerAway) {
    PlayDriver d;
    d.startClassic();
    d.frames(1);
    const int before = MapLoader::CellNotEmpty;
    Cell* cell = cellAt(3, 4);
    auto* marker = engine::Object::Create("SelectMarker", cell->gameObject());
    cell->playAnimation();
    EXPECT_TRUE(marker->removed());
    EXPECT_EQ(cell->gameObject()->childCount(), 0);
    // In a level the same hit would take a cell of Type 1 to 0, play its last clip and count it
    // off; in classic mode Type, clips and count all stay as they were.
    EXPECT_EQ(cell->Type, 1);
    EXPECT_FALSE(cell->isEmpty);
    EXPECT_TRUE(clipsOf(cell).empty());
    EXPECT_EQ(MapLoader::CellNotEmpty, before);
}
