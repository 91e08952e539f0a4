// Effect objects: free blasts and lightning with their places, sounds and lifetimes, and the
// markers attached to a jewel, each replacing the one before.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "board/PowerJewelBoard.h"
#include "play/Effect.h"

using namespace special;
using engine::GameObject;
using engine::Vec3;

namespace {

// One row of the table of effects that hang on no jewel. The test passes the template at
// effectIndex to spawn, so a row needs the index and the call that belong together.
struct FreeCase {
    const char* name;
    int effectIndex;  // the jewel's effect template
    std::function<void(GameObject*)> spawn;
    const char* copyName;
    Vec3 place;
    // Counted in frames of 1/60 s: 30 is the half second that the Boom row passes to its call, 24
    // is 0.4 s.
    int lifetimeFrames;
    const char* sound;
};

// GoogleTest finds this by argument lookup and prints the row's name in failures instead of the
// struct's raw bytes.
void PrintTo(const FreeCase& c, std::ostream* os) { *os << c.name; }

class FreeEffects : public ::testing::TestWithParam<FreeCase> {};

TEST_P(FreeEffects, PlaceSoundAndLifetime) {
    const FreeCase& c = GetParam();
    PlayDriver d(3);
    startSettled(d, "t6_board");
    // Drops what the settling board has played, so the list read after the spawn holds this
    // effect's sound alone.
    d.takeSounds();
    c.spawn(jewelAt(0, 0)->effect[c.effectIndex].get());
    EXPECT_EQ(d.takeSounds(), std::vector<std::string>{c.sound});
    GameObject* copy = lastNamed(c.copyName);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_EQ(copy->localPosition, c.place);
    // Brackets the end of the lifetime to within a frame: with 30, the copy must still be there
    // after 29 frames and be gone after 31.
    d.frames(c.lifetimeFrames - 1);
    EXPECT_EQ(countNamed(c.copyName), 1);
    d.frames(2);
    EXPECT_EQ(countNamed(c.copyName), 0);
}

// The places show which coordinates a call uses: the row effect keeps y and sits at x 0, the
// column effect the reverse, and the z of 7 given to LightingPoint gives way to -1.2.
const FreeCase kFree[] = {
    {"Boom", 2, [](GameObject* t) { Effect::SpawnBoom({1.5f, -2}, t, 0.5f); }, "Explosion(Clone)", {1.5f, -2, -1.2f},
     30, "boom"},
    {"RowLighting", 3, [](GameObject* t) { Effect::RowLighting(-1.25f, t); }, "RowLightning(Clone)", {0, -1.25f, -1.2f},
     24, "elec"},
    {"ColumnLighting", 4, [](GameObject* t) { Effect::ColumnLighting(0.75f, t); }, "ColumnLightning(Clone)",
     {0.75f, 0, -1.2f}, 24, "elec"},
    {"LightingPoint", 5, [](GameObject* t) { Effect::LightingPoint({-1, 2, 7}, t); }, "LightningStrike(Clone)",
     {-1, 2, -1.2f}, 30, "bliz"},
};

INSTANTIATE_TEST_SUITE_P(Effects, FreeEffects, ::testing::ValuesIn(kFree),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AttachedEffects, EachReplacesTheOneBefore) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    Jewel* j = jewelAt(2, 2);
    GameObject* jewel = j->gameObject();
    GameObject* render = j->render();
    auto* screen = d.find("Screen")->GetComponent<JewelSpawn>();

    struct Step {
        std::function<void()> spawn;
        const char* name;
        Vec3 pos, scale;
        float rotation;
    };
    // The order matters, since each step starts with the marker of the step before on the same
    // jewel. SpawnSet turns its marker to 110 for power 2 and to 20 for power 3, a quarter turn
    // apart.
    const Step steps[] = {
        {[&] { Effect::SpawnEnchan(j->effect[0].get(), jewel); }, "BombMarker(Clone)", {0.13f, 0.13f, -1.1f}, {2, 2, 1}, 0},
        {[&] { Effect::SpawnType9(j->effect[1].get(), jewel); }, "ColorBomb(Clone)", {0, 0, -1.1f}, {1.44f, 1.44f, 1}, 0},
        {[&] { Effect::SpawnSet(jewel, j->effect[6].get(), 2); }, "LightningMarker(Clone)", {0, 0, -1.2f}, {1, 1, 1}, 110},
        {[&] { Effect::SpawnSet(jewel, j->effect[6].get(), 3); }, "LightningMarker(Clone)", {0, 0, -1.2f}, {1, 1, 1}, 20},
        {[&] { Effect::SpawnClock(screen->clock.get(), jewel, {0, 0, 30}); }, "Clock(Clone)", {0, 0, -1.1f}, {1, 1, 1}, 30},
        {[&] { Effect::SpawnStarWin(jewel, screen->star.get(), false); }, "StarWin(Clone)", {0, 0, -1.2f}, {1, 1, 1}, 0},
    };
    // No frame runs between a spawn and its count, so the old marker must have left the render
    // object within the call itself.
    for (const Step& s : steps) {
        s.spawn();
        ASSERT_EQ(render->childCount(), 1) << s.name;
        GameObject* e = render->GetChild(0);
        EXPECT_EQ(e->name, s.name);
        EXPECT_EQ(e->localPosition, s.pos) << s.name;
        EXPECT_EQ(e->localScale, s.scale) << s.name;
        EXPECT_FLOAT_EQ(e->localRotation, s.rotation) << s.name;
    }
}

TEST(AttachedEffects, StarVisualTakesItsSparkleFlagFromTheCall) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    auto* spawn = d.find("Screen")->GetComponent<JewelSpawn>();
    // The repeated true shows that a call with false leaves nothing behind that keeps the next
    // sparkle off.
    for (bool show : {true, false, true}) {
        Jewel* j = jewelAt(1, 1);
        Effect::SpawnStarWin(j->gameObject(), spawn->star.get(), show);
        GameObject* visual = j->render()->GetChild(0);
        ASSERT_EQ(visual->name, "StarWin(Clone)");
        EXPECT_EQ(visual->GetChild(0)->GetComponent<engine::Animator>()->enabled, show);
    }
}

}  // namespace
