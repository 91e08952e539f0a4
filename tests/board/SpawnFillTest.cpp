// The board's first fill, the refill of empty cells, the reshuffle with the star jewel, a start
// position from the command line, and a board on which no move can ever exist, in the play scene.
#include <gtest/gtest.h>

#include <set>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "play/Effect.h"
#include "play/MapLoader.h"
#include "support/PlayDriver.h"

using engine::Vec2;

namespace {

// An empty cell and an object without a Jewel component both give nullptr, so callers assert or
// test the result before using it.
Jewel* at(int x, int y) {
    auto* o = JewelSpawn::JewelList(x, y).get();
    return o ? o->GetComponent<Jewel>() : nullptr;
}

int jewelCount() {
    int n = 0;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) n += at(x, y) != nullptr;
    return n;
}

// Runs frames until the first fill has happened; returns the game time it took.
double untilFilled(PlayDriver& d) {
    // The cap ends the wait if no fill ever comes: 400 frames at 60 a second are about 6.7 s,
    // twice the expected 3.3 s. The time returned is then that of the cap, so it alone does not
    // prove a fill.
    for (int i = 0; i < 400 && jewelCount() == 0; ++i) d.frames(1);
    return d.eng->gameTime();
}

JewelSpawn* spawner(PlayDriver& d) { return d.find("Screen")->GetComponent<JewelSpawn>(); }

std::string renderSprite(Jewel* j) { return j->render()->GetComponent<engine::SpriteDisplay>()->sprite.name; }

// Clears the cell by hand instead of through Jewel::Destroying(), which would also start the drop
// timer. Resetting the handle makes the cell read as empty at once, so SpawnJe can be called in
// the same frame.
void removeJewel(int x, int y) {
    if (auto* o = JewelSpawn::JewelList(x, y).get()) engine::Object::Destroy(o);
    JewelSpawn::JewelList(x, y).reset();
}

}  // namespace

TEST(SpawnFill, FirstFillComesAtThreePointThreeSecondsAndStopsBelowTheFirstLock) {
    PlayDriver d(7);
    d.startLevel("t5_lock");
    const double t = untilFilled(d);
    // The tolerance is two and a half frames, about 0.04 s.
    EXPECT_NEAR(t, 3.3, 2.5 / 60);
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) {
            const int code = CellScript::map(x, y);
            // Column 2 has a lock at row 4: rows 3 to 0 stay empty. Code 4 in column 5 stops nothing.
            const bool expected = code > kHole && !(x == 2 && y < 4);
            Jewel* j = at(x, y);
            ASSERT_EQ(j != nullptr, expected) << x << "," << y;
            // Cells that must be empty have passed the assertion above; they are skipped before j
            // is dereferenced.
            if (!j) continue;
            EXPECT_EQ(j->gameObject()->localPosition, engine::Vec3(x, y + 11, -1)) << x << "," << y;
            EXPECT_EQ(j->gameObject()->parent(), spawner(d)->parent.get());
            EXPECT_EQ(j->PosMap, Vec2(x, y));
            EXPECT_EQ(j->baseY, static_cast<float>(y));
            EXPECT_FALSE(j->isMove);
            EXPECT_GE(j->type, 0);
            EXPECT_LT(j->type, kLevelColours);
            EXPECT_EQ(j->PowerUp, kNoPower) << "the first fill makes no clock jewels";
            EXPECT_EQ(renderSprite(j), "jewel_" + std::to_string(j->type));
        }
    // 1.1 s later every jewel has reached its cell.
    d.seconds(1.15f);
    // Only jewels at rest are compared: baseY held the target row at the spawn and must have gone
    // back to -1. The position is checked against PosMap, not the loop's x and y.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y)
            if (Jewel* j = at(x, y); j && !j->isDestroy && j->baseY == -1 && !j->isMove) {
                EXPECT_EQ(j->gameObject()->localPosition.y, j->PosMap.y);
                EXPECT_EQ(j->gameObject()->localPosition.x, j->PosMap.x);
            }
}

TEST(SpawnFill, RefillCreatesJewelsAboveTheBoardForEveryEmptyCellAboveTheHighestLock) {
    struct Case {
        const char* name;
        const char* map;
        std::vector<std::pair<int, int>> emptied;
        std::vector<std::pair<int, int>> created;  // (row, start height), bottom to top
        int column;
    };
    // Start heights count the new jewels of the column, not its rows: in the column with a hole,
    // rows 5, 7 and 8 start at 11, 12 and 13. Code 4 stops a refill although it does not stop the
    // first fill: with it at row 3, the emptied rows 0 to 3 stay empty and only 4, 5 and 8 are
    // filled.
    const std::vector<Case> cases = {
        {"three cells in the middle", "t5_plain", {{1, 2}, {1, 3}, {1, 4}}, {{2, 11}, {3, 12}, {4, 13}}, 1},
        {"a column with a lock at row 4", "t5_lock", {{2, 4}, {2, 5}, {2, 6}, {2, 7}, {2, 8}},
         {{5, 11}, {6, 12}, {7, 13}, {8, 14}}, 2},
        {"a column with code 4 at row 3", "t5_lock", {{5, 0}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 8}},
         {{4, 11}, {5, 12}, {8, 13}}, 5},
        {"a column with a hole", "t5_lock", {{0, 5}, {0, 7}, {0, 8}}, {{5, 11}, {7, 12}, {8, 13}}, 0},
    };
    for (const Case& c : cases) {
        PlayDriver d(11);
        d.startLevel(c.map);
        untilFilled(d);
        // No frame runs between the removals and SpawnJe, so no drop pass closes the gaps first
        // and the remaining jewels keep their rows.
        for (auto [x, y] : c.emptied) removeJewel(x, y);
        const int before = jewelCount();
        spawner(d)->SpawnJe();
        // The total covers the rest of the board too. In the lock case five jewels go and four
        // come back; a jewel made below the lock or in another column would break the sum.
        EXPECT_EQ(jewelCount(), before + static_cast<int>(c.created.size())) << c.name;
        for (auto [row, height] : c.created) {
            Jewel* j = at(c.column, row);
            ASSERT_TRUE(j) << c.name << ": row " << row;
            EXPECT_EQ(j->gameObject()->localPosition, engine::Vec3(c.column, height, -1)) << c.name << ": row " << row;
            EXPECT_EQ(j->PosMap, Vec2(c.column, row));
            EXPECT_EQ(j->baseY, static_cast<float>(row));
            EXPECT_TRUE(j->isMove);
            EXPECT_EQ(renderSprite(j), "jewel_" + std::to_string(j->type));
        }
        EXPECT_EQ(JewelSpawn::posX[c.column], static_cast<int>(c.created.size())) << c.name;
        // Comparing rows alone is enough, because the emptied cells of a case all lie in its one
        // column. In the first lock case this leaves (2, 4), the lock's own cell.
        for (auto [x, y] : c.emptied)
            if (std::none_of(c.created.begin(), c.created.end(), [y = y](auto& r) { return r.first == y; })) {
                EXPECT_FALSE(at(x, y)) << c.name << ": " << x << "," << y << " must stay empty";
            }
    }
}

TEST(SpawnFill, NoRefillOnceSpawningIsStopped) {
    PlayDriver d(3);
    d.startLevel("t5_plain");
    untilFilled(d);
    removeJewel(3, 3);
    // The same empty cell is tried with the flag off and then on, so the second call shows that
    // only the flag held back the first.
    JewelSpawn::spawnStart = false;
    spawner(d)->SpawnJe();
    EXPECT_FALSE(at(3, 3));
    JewelSpawn::spawnStart = true;
    spawner(d)->SpawnJe();
    EXPECT_TRUE(at(3, 3));
}

TEST(SpawnFill, AReshuffleRecreatesTheStarJewelWhereItStood) {
    PlayDriver d(5);
    d.startLevel("t5_plain");
    untilFilled(d);
    d.seconds(2.0f);
    // Make the jewel of (4, 6) the star jewel, as the star release does.
    Jewel* old = at(4, 6);
    ASSERT_TRUE(old);
    old->type = kStarJewel;
    old->PowerUp = kStarJewel;
    Effect::SpawnStarWin(old->gameObject(), spawner(d)->star.get(), false);
    old->render()->GetComponent<engine::SpriteDisplay>()->enabled = false;
    MapLoader::starwin = ObjRef(old->gameObject());
    // Kept for comparing addresses only; the reshuffle replaces the object, so it must not be
    // dereferenced afterwards.
    const engine::GameObject* oldObject = old->gameObject();

    // The flag is a request: the next frame carries out the reshuffle and clears it.
    JewelSpawn::isRespawn = true;
    d.frames(1);
    EXPECT_FALSE(JewelSpawn::isRespawn);
    Jewel* star = at(4, 6);
    ASSERT_TRUE(star);
    EXPECT_NE(star->gameObject(), oldObject);
    EXPECT_EQ(star->type, kStarJewel);
    EXPECT_EQ(star->PowerUp, kStarJewel);
    EXPECT_EQ(renderSprite(star), "");
    EXPECT_EQ(MapLoader::starwin.get(), star->gameObject());
    engine::GameObject* visual = star->render()->FindChild("StarWin(Clone)");
    ASSERT_TRUE(visual);
    ASSERT_GT(visual->childCount(), 0);
    EXPECT_TRUE(visual->GetChild(0)->GetComponent<engine::Animator>()->isEnabled()) << "the star visual plays";
    // Row 6 plus 11: the recreated star starts above the board at the same offset as the jewels of
    // a first fill.
    EXPECT_EQ(star->gameObject()->localPosition, engine::Vec3(4, 17, -1));
    int stars = 0;
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) stars += at(x, y) && at(x, y)->type == kStarJewel;
    EXPECT_EQ(stars, 1);
    // All 7 x 9 cells are filled, so the star took the place of a random jewel and was not added
    // to one.
    EXPECT_EQ(jewelCount(), 63);
}

TEST(SpawnFill, AStartPositionServesTheFirstFillOnly) {
    // The text runs from the top row down: the first line is row 8 and the last is row 0. The 9 in
    // the sixth line is therefore cell (2, 3), and the 99 in the seventh is (6, 2).
    const std::string board =
        "0 1 2 3 4 5 .\n"
        ". . . . . . .\n"
        "1 1 . 1 . . .\n"
        ". . . . . . .\n"
        ". . . . . . .\n"
        ". . 9 . . . .\n"
        ". . . . . . 99\n"
        ". . . . . . .\n"
        "5 4 3 2 1 0 .\n";
    PlayDriver d(9);
    d.startLevel("t5_plain", 1, board);
    untilFilled(d);
    const int top[6] = {0, 1, 2, 3, 4, 5};
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(at(x, 8)->type, top[x]) << x;
        EXPECT_EQ(at(x, 0)->type, 5 - x) << x;
    }
    EXPECT_EQ(at(0, 6)->type, 1);
    // A colour bomb in a start position: type and power 9, sprite hidden, its visual attached.
    Jewel* bomb = at(2, 3);
    EXPECT_EQ(bomb->type, kColourBomb);
    EXPECT_EQ(bomb->PowerUp, kColourBomb);
    EXPECT_FALSE(bomb->render()->GetComponent<engine::SpriteDisplay>()->enabled);
    EXPECT_TRUE(bomb->render()->FindChild("ColorBomb(Clone)"));
    // 99 is no star in a start position: a random colour.
    EXPECT_LT(at(6, 2)->type, kLevelColours);
    // The fill has used up the start position, which is why the reshuffle below draws at random.
    EXPECT_FALSE(JewelSpawn::startBoard);

    // The next fill is random again.
    JewelSpawn::isRespawn = true;
    d.frames(1);
    int same = 0;
    // A random fill may repeat some of these colours by chance, so only a match of all six would
    // mean that the start position was used again.
    for (int x = 0; x < 6; ++x) same += at(x, 8)->type == top[x];
    EXPECT_LT(same, 6);
    // The upper bound also shows that the colour bomb, type 9, did not come back.
    for (int x = 0; x < 7; ++x)
        for (int y = 0; y < 9; ++y) EXPECT_LT(at(x, y)->type, kLevelColours);
}

TEST(SpawnFill, ABoardWithoutAnyPossibleMoveIsGivenUpWithOneMessage) {
    PlayDriver d(1);
    d.startLevel("t5_nomove");
    // Long enough to pass the first fill at about 3.3 s, when the board is first drawn.
    d.seconds(3.5f);
    int messages = 0;
    for (auto& line : d.eng->logLines)
        if (line.find("t5_nomove") != std::string::npos) ++messages;
    EXPECT_EQ(messages, 1);
    // Either ending counts as giving up: a return to the home scene, or a request to quit with
    // exit code 3.
    const bool backHome = d.eng->sceneName() == "HomeScene";
    const bool quit = d.eng->quitRequested() && d.eng->exitCode() == 3;
    EXPECT_TRUE(backHome || quit);
}
