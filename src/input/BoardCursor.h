#pragma once
#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

class Touch;

// The board under the keys and a gamepad: a cursor that the arrows or the d-pad move from cell to
// cell (over holes). Enter, Space or the south button picks the jewel under it, and a second press
// lets it go; an arrow then swaps it with that neighbour. Picks and swaps are Touch's own, so every
// rule a pointer's swap obeys holds (timers, cooldown, refused swaps, the colour bomb). The cursor
// shows while the keys are in use and the play goes on.
class BoardCursor : public engine::BehaviourT<BoardCursor> {
public:
    ObjRef Cursor;            // its look, a child of the jewels' parent: board positions are its units
    engine::Ref<Touch> touch;
    engine::Vec2 At{3, 4};    // the board position under it

    void Start() override;
    void Update() override;

    void describe(engine::FieldVisitor& v) override;

private:
    // The nearest board position with a cell from `from` the way `step` goes, or `from` itself.
    static engine::Vec2 next(engine::Vec2 from, engine::Vec2 step);
    static bool hasCell(int x, int y);
    void place();
};
