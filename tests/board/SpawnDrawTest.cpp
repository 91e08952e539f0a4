// The random draws of the spawner: jewel kinds by mode, and clock jewels among refill jewels only.
#include <gtest/gtest.h>

#include <set>

#include "JewelTestBoard.h"
#include "board/BoardCodes.h"
#include "play/MapLoader.h"

namespace {

// A spawner with a template like the play scene's: a Jewel, a collider and a "Render" child.
struct SpawnerBoard : JewelTestBoard {
    JewelSpawn* spawn = nullptr;
    explicit SpawnerBoard(std::uint32_t seed) : JewelTestBoard(seed) {
        auto* templ = eng.createTemplate("Jewel");
        auto* render = engine::Object::Create("Render", templ);
        render->AddComponent<engine::SpriteDisplay>();
        render->AddComponent<engine::Animator>()->controller = "jewel";
        templ->AddComponent<engine::BoxCollider>();
        templ->AddComponent<Jewel>();
        auto* clock = eng.createTemplate("Clock");
        clock->AddComponent<engine::SpriteDisplay>()->sprite = "clock";
        auto* star = eng.createTemplate("StarWin");
        engine::Object::Create("sparkle", star)->AddComponent<engine::Animator>()->enabled = false;

        auto* screen = engine::Object::Create("Screen");
        spawn = screen->AddComponent<JewelSpawn>();
        spawn->JewelTemplate = ObjRef(templ);
        spawn->parent = ObjRef(parent);
        spawn->clock = ObjRef(clock);
        spawn->star = ObjRef(star);
        for (int i = 0; i < 7; ++i) spawn->JewelSprites.push_back("jewel_" + std::to_string(i));
    }
};

}  // namespace

TEST(SpawnDraw, LevelModeDrawsSixKindsAndClassicModeSeven) {
    struct Case {
        std::uint8_t mode;
        int kinds;
    };
    for (const Case c : {Case{1, 6}, Case{0, 7}}) {
        JewelTestBoard b(42);
        MapLoader::Mode = c.mode;
        auto* spawn = engine::Object::Create("Screen")->AddComponent<JewelSpawn>();
        std::vector<int> count(10, 0);
        const int draws = 7000;
        for (int i = 0; i < draws; ++i) {
            const int t = spawn->RandomJewel();
            ASSERT_GE(t, 0);
            ASSERT_LT(t, c.kinds) << "mode " << int(c.mode);
            ++count[t];
        }
        // Each kind equally likely: about draws / kinds each.
        for (int t = 0; t < c.kinds; ++t) EXPECT_NEAR(count[t], draws / c.kinds, draws / c.kinds / 5) << "type " << t;
    }
}

TEST(SpawnDraw, ClockJewelsComeOnlyWithRefillJewelsOfLevelMode) {
    struct Case {
        std::uint8_t mode;
        bool clocks;
    };
    for (const Case c : {Case{1, true}, Case{0, false}}) {
        SpawnerBoard b(17);
        MapLoader::Mode = c.mode;
        int clocks = 0;
        const int spawns = 4000;
        for (int i = 0; i < spawns; ++i) {
            b.spawn->Spawn(i % 7, 8);
            Jewel* j = JewelTestBoard::at(i % 7, 8);
            ASSERT_TRUE(j);
            if (j->PowerUp == kClockPower) {
                ++clocks;
                EXPECT_TRUE(j->render()->FindChild("Clock(Clone)")) << "the clock visual is attached";
            }
            engine::Object::Destroy(j->gameObject());
        }
        if (c.clocks) {
            EXPECT_GT(clocks, spawns / 100 / 3);
            EXPECT_LT(clocks, spawns / 100 * 3);
        } else {
            EXPECT_EQ(clocks, 0);
        }
    }
}

TEST(SpawnDraw, TheFirstFillMakesNoClockJewels) {
    SpawnerBoard b(23);
    MapLoader::Mode = 1;
    for (int round = 0; round < 60; ++round) {
        b.spawn->Respawn();
        for (int x = 0; x < 7; ++x)
            for (int y = 0; y < 9; ++y) {
                Jewel* j = JewelTestBoard::at(x, y);
                ASSERT_TRUE(j);
                EXPECT_EQ(j->PowerUp, kNoPower);
            }
    }
}

// Every refill jewel starts above the board: the n-th new jewel of a column at 10 + n units.
TEST(SpawnDraw, RefillJewelsOfAColumnStartOneAboveAnother) {
    SpawnerBoard b(29);
    MapLoader::Mode = 1;
    b.spawn->SpawnJe();  // an empty board: every cell gets a jewel
    for (int x = 0; x < 7; ++x) {
        EXPECT_EQ(JewelSpawn::posX[x], 9);
        for (int y = 0; y < 9; ++y) {
            Jewel* j = JewelTestBoard::at(x, y);
            ASSERT_TRUE(j);
            EXPECT_EQ(j->gameObject()->localPosition, engine::Vec3(x, 11 + y, -1));
            EXPECT_EQ(j->gameObject()->parent(), b.parent);
            EXPECT_TRUE(j->isMove);
        }
    }
    // A second refill of a full board makes nothing and starts the counts again.
    b.spawn->SpawnJe();
    for (int x = 0; x < 7; ++x) EXPECT_EQ(JewelSpawn::posX[x], 0);
}
