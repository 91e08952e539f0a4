// The jewel's looks in the play scene: landing, nudges and rest play their animations.
#include <gtest/gtest.h>

#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "support/PlayDriver.h"

namespace {

// Three kinds laid out without a run, and with moves only near the bottom-left corner, so nothing
// is destroyed when the jewels land.
const char* kQuietBoard =
    "1 2 0 1 2 0 1\n"
    "2 0 1 2 0 1 2\n"
    "0 1 2 0 1 2 0\n"
    "1 2 0 1 2 0 1\n"
    "2 0 1 2 0 1 2\n"
    "0 1 2 0 1 2 0\n"
    "1 2 0 1 2 0 1\n"
    "2 0 1 2 0 1 2\n"
    "2 1 2 0 1 2 0\n";

Jewel* at(int x, int y) {
    auto* o = JewelSpawn::JewelList(x, y).get();
    return o ? o->GetComponent<Jewel>() : nullptr;
}
engine::Animator* look(Jewel* j) { return j->render()->GetComponent<engine::Animator>(); }

}  // namespace

TEST(JewelLook, LandingNudgesAndRestPlayTheirAnimations) {
    PlayDriver d(2);
    d.startLevel("t5_plain", 1, kQuietBoard);
    d.seconds(3.3f + 1.3f);  // filled at 3.3 s, landed 1.1 s later
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) {
            Jewel* j = at(x, y);
            ASSERT_TRUE(j) << x << "," << y;
            EXPECT_FALSE(j->isDestroy);
            EXPECT_EQ(look(j)->GetInteger("state"), 103);
            EXPECT_EQ(look(j)->clip, "jewel_land");
            EXPECT_TRUE(j->gameObject()->GetComponent<engine::BoxCollider>()->enabled);
        }
    struct Case {
        engine::Vec2 towards;
        const char* clip;
    };
    const Case cases[] = {{{3, 5}, "jewel_nudge_up"},
                          {{3, 3}, "jewel_nudge_down"},
                          {{2, 4}, "jewel_nudge_left"},
                          {{4, 4}, "jewel_nudge_right"}};
    Jewel* j = at(3, 4);
    for (const Case& c : cases) {
        j->PlayMoveAnimation(c.towards);
        d.frames(1);
        EXPECT_EQ(look(j)->clip, c.clip);
        d.frames(12);
        EXPECT_EQ(look(j)->GetInteger("state"), 100);
        EXPECT_EQ(look(j)->clip, "jewel_rest");
        EXPECT_EQ(j->gameObject()->localPosition, engine::Vec3(3, 4, -1));
    }
}

// A jewel that lands a second time, in a cascade, shows its landing again.
TEST(JewelLook, EveryLandingShowsItsLook) {
    PlayDriver d(2);
    d.startLevel("t5_plain", 1, kQuietBoard);
    d.seconds(3.3f + 1.3f);
    Jewel* j = at(3, 1);
    ASSERT_EQ(look(j)->clip, "jewel_land");
    at(3, 0)->Destroying();
    d.seconds(0.45f);
    int frames = 0;
    while (j->baseY == -1 && frames++ < 30) d.frames(1);  // the drop pass
    while (j->baseY != -1 && frames++ < 60) d.frames(1);  // the fall of one row
    ASSERT_EQ(j->PosMap, engine::Vec2(3, 0));
    EXPECT_EQ(look(j)->GetInteger("state"), 103);
    EXPECT_EQ(look(j)->clip, "jewel_land");
    EXPECT_LT(look(j)->clipTime, 0.05f) << "the landing plays from its start";
}
