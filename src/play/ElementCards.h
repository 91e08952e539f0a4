#pragma once
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"

// The cards of the board's elements. The first time a player meets a lock, ice, a cell of three
// layers or more and one of five or more, the goal card at the start of the level carries that
// element's picture and a line on how to clear it (two at most; the others wait for the next
// play); each card shows once per player, remembered in the settings. On the pause screen a tap on
// the level label shows the goal card with the cards of every element of the level, and another
// tap anywhere puts them away.
class ElementCards : public engine::BehaviourT<ElementCards> {
public:
    enum Element { Lock, Ice, Layers3, Layers5, kElements };

    // What a card says and where the player's having seen it is kept. Every text the cards show
    // is here.
    struct Card {
        const char* setting;  // "1" once the card has been shown
        const char* title;
        const char* lines[2];
    };
    static const Card& card(Element e);

    // The elements a board map holds, in Element order.
    static std::vector<Element> elementsOf(const BoardGrid<int>& map);

    static constexpr int kMostAtOnce = 2;   // cards on one goal card at the start of a level
    static constexpr float kLife = 6.0f;    // how long the goal card with its cards stays

    ObjRef GoalCard;           // the level mode's goal card template
    std::vector<ObjRef> Rows;  // one card template per element, in Element order
    ObjRef LevelLabel;         // on the pause screen: a tap shows the level's cards
    ObjRef PauseContent;       // the pause screen's panel, which the cards are put on
    float BoardScale = 1;      // over the board the cards stack at the board's scale

    void Update() override;
    // The level's cards over the pause screen, or put away again: the keys' press on the level label.
    void TogglePauseCards();
    void describe(engine::FieldVisitor& v) override;

private:
    bool started_ = false;     // the start of the level has been looked at
    std::vector<Element> elements_;  // the level's elements at its start, in Element order
    std::vector<ObjRef> overPause_;  // the cards shown on the pause screen
    void showNew();
    void togglePauseCards();
    void showPauseCards();
    void hidePauseCards();
    // Copies of the goal card at `top` and of the rows of `elements` under it, under `parent`
    // (none: the scene); the copies are returned.
    std::vector<ObjRef> lay(const std::vector<Element>& elements, engine::GameObject* parent, engine::Vec3 top);
};
