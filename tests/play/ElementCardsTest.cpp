// The cards of the board's elements: which elements a board holds, the card on the goal card the
// first time a player meets one and never again, and the cards again from the pause screen.
#include <gtest/gtest.h>

#include "board/CellScript.h"
#include "engine/Api.h"
#include "play/ElementCards.h"
#include "support/PlayDriver.h"

namespace {

BoardGrid<int> mapOf(std::initializer_list<int> codes) {
    BoardGrid<int> map;
    map.fill(1);
    int i = 0;
    for (int c : codes) map(i++, 0) = c;
    return map;
}

}  // namespace

TEST(ElementCards, TheElementsOfABoard) {
    using E = ElementCards::Element;
    struct Case {
        std::initializer_list<int> codes;
        std::vector<E> elements;
    } cases[] = {
        {{1, 2, 0, -1}, {}},
        {{24}, {E::Lock}},                    // a lock over two layers
        {{15}, {E::Ice}},
        {{3}, {E::Layers3}},
        {{35}, {E::Ice, E::Layers3}},         // the layers under ice count
        {{6}, {E::Layers3, E::Layers5}},
        {{94, 25}, {E::Lock, E::Ice, E::Layers3, E::Layers5}},
    };
    for (const auto& c : cases) EXPECT_EQ(ElementCards::elementsOf(mapOf(c.codes)), c.elements);
}

// t15_ice has ice over two layers and nothing else: its card comes the first time, with the goal
// card, stays longer than the plain goal card would, and not the second time.
TEST(ElementCards, ACardShowsTheFirstTimeOnly) {
    PlayDriver d;
    d.startLevel("t15_ice");
    d.frames(3);
    EXPECT_NE(d.find("IceCard(Clone)"), nullptr);
    EXPECT_EQ(d.find("LockCard(Clone)"), nullptr);
    EXPECT_NE(d.find("GoalCard(Clone)"), nullptr);
    EXPECT_EQ(engine::Settings::GetInt(ElementCards::card(ElementCards::Ice).setting, 0), 1);
    d.seconds(4.0f);  // past the plain goal card's 3.4 s
    EXPECT_NE(d.find("IceCard(Clone)"), nullptr);
    EXPECT_NE(d.find("GoalCard(Clone)"), nullptr);
    d.seconds(2.5f);
    EXPECT_EQ(d.find("IceCard(Clone)"), nullptr);

    d.startLevel("t15_ice");  // the same player, the next level with ice
    d.frames(3);
    EXPECT_EQ(d.find("IceCard(Clone)"), nullptr);
    EXPECT_NE(d.find("GoalCard(Clone)"), nullptr);  // the plain goal card, as on every level
}

TEST(ElementCards, TheLevelLabelOfThePauseScreenShowsTheCardsAgain) {
    PlayDriver d;
    engine::Settings::SetInt(ElementCards::card(ElementCards::Ice).setting, 1);  // met before
    d.startLevel("t15_ice");
    d.seconds(7.0f);
    d.back();  // pause
    d.frames(2);
    engine::GameObject* pause = d.find("PauseUI");
    ASSERT_TRUE(pause && pause->activeInHierarchy());
    engine::GameObject* label = findIn(pause, "level");
    ASSERT_NE(label, nullptr);
    const engine::Vec3 at = engine::Camera::WorldToScreenPoint(label->worldPosition());

    d.press(at.x, at.y);
    d.frames(1);
    d.release(at.x, at.y);
    d.frames(1);
    engine::GameObject* card = findIn(pause, "IceCard(Clone)");
    ASSERT_NE(card, nullptr);
    EXPECT_TRUE(card->activeInHierarchy());
    EXPECT_EQ(findIn(pause, "LockCard(Clone)"), nullptr);
    d.frames(120);  // the clock stands: the cards stay
    EXPECT_NE(findIn(pause, "IceCard(Clone)"), nullptr);

    d.press(at.x, at.y);  // any tap puts them away
    d.frames(1);
    d.release(at.x, at.y);
    d.frames(1);
    EXPECT_EQ(findIn(pause, "IceCard(Clone)"), nullptr);
    EXPECT_TRUE(pause->activeInHierarchy());
}
