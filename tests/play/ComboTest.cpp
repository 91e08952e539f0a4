// The combo counter: index, sprite and points of every score number, the reset after a quiet tick,
// the random strike of every 21st number and the power gift of every 30th.
#include <gtest/gtest.h>

#include <algorithm>

#include "board/BoardCodes.h"
#include "board/Editor.h"
#include "board/PowerJewelBoard.h"
#include "play/Effect.h"
#include "play/EffectTimer.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace special;

namespace {

// One score number as a destroyed jewel shows it.
void number(const Jewel* j) { Effect::SpawnNumber({0.5f, 1.5f}, j->Number.get(), j->NumberSprite, 0.5f); }

int giftedJewels() {
    int n = 0;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (Jewel* j = jewelAt(x, y); j && (j->PowerUp == kRowLightning || j->PowerUp == kColumnLightning)) ++n;
    return n;
}

TEST(Combo, IndexSpriteAndPointsOverALongCombo) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    ASSERT_EQ(EffectTimer::Combo, 0);
    const Jewel* j = jewelAt(3, 3);
    for (int n = 1; n <= 45; ++n) {
        const int k = std::min((n - 1) / 3, 12);  // numbers 37 and on all use index 12
        EXPECT_EQ(Effect::comboIndex(), k) << n;
        const auto score = MapLoader::score;
        number(j);
        EXPECT_EQ(MapLoader::score - score, 10 + 10 * k) << n;
        engine::GameObject* copy = lastNamed("Number(Clone)");
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->parent(), nullptr);
        EXPECT_EQ(copy->localPosition, engine::Vec3(0.5f, 1.5f, -1.2f));
        EXPECT_EQ(copy->FindChild("Render")->GetComponent<engine::SpriteDisplay>()->sprite.name,
                  "score_" + std::to_string(k))
            << n;
        EXPECT_EQ(EffectTimer::Combo, n);
        EXPECT_FALSE(EffectTimer::isResetCombo);
    }
    // The label shows the score; the numbers go after their half second.
    EXPECT_EQ(d.find("score")->GetComponent<engine::TextLabel>()->text, std::to_string(MapLoader::score));
    EXPECT_EQ(countNamed("Number(Clone)"), 45);
    d.frames(29);
    EXPECT_EQ(countNamed("Number(Clone)"), 45);
    d.frames(2);
    EXPECT_EQ(countNamed("Number(Clone)"), 0);
}

TEST(Combo, EveryTwentyFirstNumberStrikesAndEveryThirtiethGivesAPower) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    const Jewel* j = jewelAt(3, 3);
    const int strikes = Editor::strikes;
    for (int n = 1; n <= 45; ++n) {
        number(j);
        EXPECT_EQ(Editor::strikes - strikes, n / 21) << n;
        EXPECT_EQ(Effect::bonusLighting, n % 21) << n;
        EXPECT_EQ(Effect::SetCount, n % 30) << n;
        EXPECT_EQ(giftedJewels(), n / 30) << n;
    }
}

TEST(Combo, SurvivesASteadyStreamAndResetsAfterAQuietTick) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    const Jewel* j = jewelAt(3, 3);
    // One number a second: every 1.2 s tick has seen one, so the combo never resets.
    for (int n = 1; n <= 8; ++n) {
        number(j);
        EXPECT_EQ(EffectTimer::Combo, n);
        d.seconds(1.0f);
    }
    EXPECT_EQ(EffectTimer::Combo, 8);
    // Quiet from here: the first tick only notes the quiet, the one after resets, between 1.2 s
    // and 2.4 s after the last number.
    d.seconds(0.15f);  // 1.15 s since the last number
    EXPECT_EQ(EffectTimer::Combo, 8);
    d.seconds(1.3f);  // 2.45 s
    EXPECT_EQ(EffectTimer::Combo, 0);
    EXPECT_TRUE(EffectTimer::isResetCombo);
}

TEST(Combo, ComboSurvivesAPause) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    number(jewelAt(3, 3));
    engine::Time::setTimeScale(0);
    d.seconds(5.0f);
    EXPECT_EQ(EffectTimer::Combo, 1);
    engine::Time::setTimeScale(1);
    d.seconds(2.45f);
    EXPECT_EQ(EffectTimer::Combo, 0);
}

// After a win or a loss numbers still count for the combo and the extras, but no level score.
class AfterTheEnd : public ::testing::TestWithParam<bool> {};

TEST_P(AfterTheEnd, LevelScoreStops) {
    PlayDriver d(3);
    startSettled(d, "t6_board");
    (GetParam() ? Menu::IsWin : Menu::IsLose) = true;
    const auto score = MapLoader::score;
    for (int n = 1; n <= 3; ++n) number(jewelAt(3, 3));
    EXPECT_EQ(MapLoader::score, score);
    EXPECT_EQ(EffectTimer::Combo, 3);
    EXPECT_EQ(Effect::bonusLighting, 3);
    EXPECT_EQ(Effect::SetCount, 3);
}

INSTANTIATE_TEST_SUITE_P(WonOrLost, AfterTheEnd, ::testing::Values(true, false));

TEST(Combo, ClassicScoreBarFillsEvenAfterTheEnd) {
    PlayDriver d(3);
    d.startClassic(boardText());
    d.seconds(5.5f);
    ASSERT_EQ(MapLoader::Mode, 0);
    const auto bar = Menu::scorebar;
    const auto score = MapLoader::score;
    number(jewelAt(3, 3));
    number(jewelAt(3, 3));
    EXPECT_EQ(MapLoader::score, score + 20);
    Menu::IsLose = true;
    number(jewelAt(3, 3));
    EXPECT_EQ(MapLoader::score, score + 20);
    // Three numbers at index 0: 5 bar points each, one point every 0.02 s.
    d.seconds(0.5f);
    EXPECT_EQ(Menu::scorebar, bar + 15);
}

}  // namespace
