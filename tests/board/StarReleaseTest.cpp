// The star jewel: released once every layered cell is cleared, never in a column without cells,
// retried while its top cell is empty, winning on the lowest cell of its column; and the flying star.
#include <gtest/gtest.h>

#include <cmath>

#include "board/BoardCodes.h"
#include "board/Editor.h"
#include "board/Process.h"
#include "board/PowerJewelBoard.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace special;

namespace {

// t6_star: column 1 has cells on rows 0-3, column 4 on rows 2-5; a move in column 1.
const Overrides kStarBoard = {{1, 0, 0}, {1, 1, 0}, {1, 2, 1}, {1, 3, 0}, {4, 2, 2}, {4, 3, 3}, {4, 4, 2}, {4, 5, 3}};
// t6_column: column 4 has cells on rows 2-6; a move in it and a colour bomb on top.
const Overrides kColumnBoard = {{4, 2, 0}, {4, 3, 0}, {4, 4, 1}, {4, 5, 0}, {4, 6, 9}};

Jewel* starJewel() {
    engine::GameObject* s = MapLoader::starwin.get();
    return s ? s->GetComponent<Jewel>() : nullptr;
}

int jewelsOfType(int type) {
    int n = 0;
    for (auto* o : engine::Engine::current().sceneObjects())
        if (auto* j = o->GetComponent<Jewel>(); j && j->type == type) ++n;
    return n;
}

class StarRelease : public ::testing::TestWithParam<std::uint32_t> {};

TEST_P(StarRelease, OnceAfterTheLastCellThenWinsOnTheLowestCell) {
    PlayDriver d(GetParam());
    startSettled(d, "t6_star", kStarBoard);
    ASSERT_EQ(MapLoader::CellNotEmpty, 8);
    auto* process = d.find("Screen")->GetComponent<Process>();

    // Every jewel goes at once: each clears its one-layer cell.
    for (int x : {1, 4})
        for (int y = 0; y < kBoardRows; ++y)
            if (Jewel* j = jewelAt(x, y)) j->Destroying();
    EXPECT_EQ(MapLoader::CellNotEmpty, 0);
    EXPECT_TRUE(Process::showstar);
    EXPECT_FALSE(MapLoader::starwin);

    // The release follows the drop pass: the top cell of a column with cells, and only one star.
    int frames = 0;
    while (!MapLoader::starwin && frames < 120) {
        d.frames(1);
        ++frames;
    }
    Jewel* star = starJewel();
    ASSERT_NE(star, nullptr);
    EXPECT_GE(frames, 27);  // not before the drop pass
    const int col = static_cast<int>(star->PosMap.x);
    ASSERT_TRUE(col == 1 || col == 4) << col;
    EXPECT_EQ(static_cast<int>(star->PosMap.y), Process::MaxCell(col));
    EXPECT_EQ(star->PowerUp, kStarJewel);
    EXPECT_TRUE(process->one);
    EXPECT_FALSE(Process::showstar);
    EXPECT_FALSE(Editor::down);
    EXPECT_EQ(countNamed("StarEffect(Clone)"), 1);

    // Clear whatever lies below the star in its column until it reaches the bottom and wins.
    for (int step = 0; step < 40 && !Menu::IsWin; ++step) {
        if (!star->isMove)
            for (int y = 0; y < static_cast<int>(star->PosMap.y); ++y)
                if (Jewel* j = jewelAt(col, y)) j->Destroying();
        d.seconds(0.25f);
        ASSERT_EQ(starJewel(), star);
        EXPECT_EQ(jewelsOfType(kStarJewel), 1);
    }
    EXPECT_TRUE(Menu::IsWin);
    EXPECT_EQ(static_cast<int>(star->PosMap.y), Editor::MinCell(col));
    EXPECT_EQ(static_cast<int>(std::lround(star->gameObject()->localPosition.y)), Editor::MinCell(col));
}

// Among these seeds the release draws column 1 for some and column 4 for others.
INSTANTIATE_TEST_SUITE_P(Seeds, StarRelease, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(StarJewel, AColourBombBecomesTheStarAndTheFlyingStarStartsItsSparkle) {
    PlayDriver d(2);
    startSettled(d, "t6_column", kColumnBoard);
    auto* process = d.find("Screen")->GetComponent<Process>();
    engine::GameObject* top = JewelSpawn::JewelList(4, 6).get();
    ASSERT_EQ(top->GetComponent<Jewel>()->type, kColourBomb);

    Process::showstar = true;
    process->ShowStar();
    EXPECT_TRUE(Editor::down);
    EXPECT_FALSE(MapLoader::starwin);
    d.frames(1);

    Jewel* star = starJewel();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(star->gameObject(), top);
    EXPECT_EQ(star->type, kStarJewel);
    EXPECT_EQ(star->PowerUp, kStarJewel);
    EXPECT_FALSE(Editor::down);
    engine::GameObject* render = star->render();
    EXPECT_FALSE(render->GetComponent<engine::SpriteDisplay>()->enabled);
    // The star visual replaced the colour-bomb visual, with its sparkle off for now.
    ASSERT_EQ(render->childCount(), 1);
    engine::GameObject* visual = render->GetChild(0);
    EXPECT_EQ(visual->name, "StarWin(Clone)");
    EXPECT_EQ(visual->localPosition, engine::Vec3(0, 0, -1.2f));
    auto* sparkle = visual->GetComponentInChildren<engine::Animator>();
    ASSERT_NE(sparkle, nullptr);
    EXPECT_FALSE(sparkle->enabled);

    // A second request in the same play does nothing.
    Process::showstar = true;
    process->ShowStar();
    EXPECT_TRUE(Process::showstar);
    EXPECT_FALSE(Editor::down);

    // The flying star reaches the star jewel and, 2.24 s after it appeared, starts the sparkle.
    ASSERT_EQ(countNamed("StarEffect(Clone)"), 1);
    engine::GameObject* flying = lastNamed("StarEffect(Clone)");
    const engine::Vec3 target = top->worldPosition();
    d.seconds(2.2f);
    ASSERT_EQ(countNamed("StarEffect(Clone)"), 1);
    EXPECT_NEAR(flying->localPosition.x, target.x, 0.15f);
    EXPECT_NEAR(flying->localPosition.y, target.y, 0.15f);
    EXPECT_FALSE(sparkle->enabled);
    d.seconds(0.1f);
    EXPECT_EQ(countNamed("StarEffect(Clone)"), 0);
    EXPECT_TRUE(sparkle->enabled);
}

// t6_floor: one row of cells, so every column's top cell is also its lowest. The star is given a
// jewel that is already at rest there, so no fall or slide will ever end on that cell: the level is
// won as the star is given.
TEST(StarJewel, AStarGivenAtRestOnTheLowestCellWinsAtOnce) {
    PlayDriver d(3);
    startSettled(d, "t6_floor", {{0, 0, 0}, {1, 0, 0}, {2, 0, 1}, {3, 0, 0}, {4, 0, 2}, {5, 0, 3}, {6, 0, 4}});
    auto* process = d.find("Screen")->GetComponent<Process>();
    Process::showstar = true;
    process->ShowStar();
    d.frames(1);
    Jewel* star = starJewel();
    ASSERT_NE(star, nullptr);
    EXPECT_EQ(static_cast<int>(star->PosMap.y), 0);
    EXPECT_TRUE(Menu::IsWin);
}

TEST(StarJewel, ReleaseRetriesEveryFrameWhileTheTopCellIsEmpty) {
    PlayDriver d(2);
    startSettled(d, "t6_column", kColumnBoard);
    auto* process = d.find("Screen")->GetComponent<Process>();
    auto* spawn = d.find("Screen")->GetComponent<JewelSpawn>();
    JewelSpawn::spawnStart = false;
    jewelAt(4, 6)->Destroying();
    ASSERT_FALSE(JewelSpawn::JewelList(4, 6));

    Process::showstar = true;
    process->ShowStar();
    d.seconds(1.0f);  // the drop pass comes and goes without a refill
    EXPECT_FALSE(MapLoader::starwin);
    EXPECT_TRUE(Editor::down);  // input stays blocked

    JewelSpawn::spawnStart = true;
    spawn->SpawnJe();
    engine::GameObject* newcomer = JewelSpawn::JewelList(4, 6).get();
    ASSERT_NE(newcomer, nullptr);
    d.frames(1);
    EXPECT_EQ(MapLoader::starwin.get(), newcomer);
    EXPECT_FALSE(Editor::down);
    EXPECT_EQ(jewelsOfType(kStarJewel), 1);
    EXPECT_EQ(countNamed("StarEffect(Clone)"), 1);
}

TEST(StarJewel, StrikesBelowTheStarBringItDown) {
    PlayDriver d(4);
    startSettled(d, "t6_column", kColumnBoard);
    auto* process = d.find("Screen")->GetComponent<Process>();
    MapLoader::CellNotEmpty = 0;
    Process::showstar = true;
    process->ShowStar();
    d.frames(1);
    Jewel* star = starJewel();
    ASSERT_NE(star, nullptr);
    ASSERT_EQ(star->PosMap, engine::Vec2(4, 6));

    // In the star phase every strike takes a jewel under the star.
    BoardGrid<ObjRef> before = snapshot();
    const int hits = Editor::strikeHits;
    Editor::LightingRandomPoint();
    EXPECT_EQ(Editor::strikeHits, hits + 1);
    int gone = 0;
    for (int y = 2; y < 6; ++y) gone += jewelOf(before(4, y))->isDestroy ? 1 : 0;
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(star->isDestroy);

    // With the star on the column's lowest cell there is nothing left to strike.
    for (int y = 2; y < 6; ++y)
        if (Jewel* j = jewelAt(4, y)) j->Destroying();
    for (int i = 0; i < 200 && !Menu::IsWin; ++i) d.frames(1);
    ASSERT_TRUE(Menu::IsWin);
    ASSERT_EQ(star->PosMap, engine::Vec2(4, 2));
    d.seconds(1.5f);  // the refill lands above the star
    const int strikesBefore = Editor::strikes;
    const int hitsBefore = Editor::strikeHits;
    before = snapshot();
    Editor::LightingRandomPoint();
    EXPECT_EQ(Editor::strikes, strikesBefore + 1);
    EXPECT_EQ(Editor::strikeHits, hitsBefore);
    for (int y = 2; y < 7; ++y) EXPECT_EQ(JewelSpawn::JewelList(4, y), before(4, y)) << y;
}

}  // namespace
