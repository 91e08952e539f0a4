#include "input/BoardCursor.h"

#include <cmath>

#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "play/Menu.h"

using namespace engine;

namespace {
constexpr float kCursorZ = -2.7f;  // in front of the jewels and the board's frame, behind the top bar

GameObject* jewelObjectAt(Vec2 p) {
    const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
    return BoardGrid<int>::inside(x, y) ? JewelSpawn::JewelList(x, y).get() : nullptr;
}
}  // namespace

bool BoardCursor::hasCell(int x, int y) { return BoardGrid<int>::inside(x, y) && CellScript::Cells(x, y); }

Vec2 BoardCursor::next(Vec2 from, Vec2 step) {
    for (Vec2 p = from + step; BoardGrid<int>::inside(static_cast<int>(p.x), static_cast<int>(p.y)); p = p + step)
        if (hasCell(static_cast<int>(p.x), static_cast<int>(p.y))) return p;
    return from;
}

void BoardCursor::Start() {
    // The middle of the board, or the cell nearest it on a board with a hole there.
    float best = 1e9f;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (const float d = std::hypot(x - 3.0f, y - 4.0f); hasCell(x, y) && d < best) {
                best = d;
                At = {static_cast<float>(x), static_cast<float>(y)};
            }
    place();
}

void BoardCursor::Update() {
    Touch* t = touch.get();
    const bool playing = t && !Touch::isPause && !Menu::ended();
    // Keys act on a cursor that was up already: the first press only brings it up.
    const bool wasShown = Cursor.get() && Cursor->activeSelf();
    if (playing && Input::keysInUse() && wasShown) {
        // A jewel the pointer picked is where the keys go on from.
        if (const Jewel* picked = t->JewelSelected ? t->JewelSelected->GetComponent<Jewel>() : nullptr)
            At = {std::trunc(picked->PosMap.x), std::trunc(picked->PosMap.y)};
        const Vec2 way = Input::direction();
        if (Input::confirmPressed()) {
            const Jewel* picked = t->JewelSelected ? t->JewelSelected->GetComponent<Jewel>() : nullptr;
            const bool here = picked && std::trunc(picked->PosMap.x) == At.x && std::trunc(picked->PosMap.y) == At.y;
            if (picked) t->Drop();
            if (!here && t->TakesInput()) t->Pick(jewelObjectAt(At));
        } else if (way != Vec2(0, 0)) {
            if (!t->JewelSelected) {
                At = next(At, way);
            } else if (t->TakesInput()) {
                // The swap with that neighbour; the cursor goes along with the jewel when it moves.
                GameObject* neighbour = jewelObjectAt(At + way);
                const Jewel* j = neighbour ? neighbour->GetComponent<Jewel>() : nullptr;
                if (j && j->atRest()) {
                    const std::string outcome = t->Target(neighbour);
                    if (outcome == "swap" || outcome == "sweep") At = At + way;
                }
            }
        }
    }
    place();
    if (GameObject* look = Cursor.get(); look && look->activeSelf() != (playing && Input::keysInUse()))
        look->SetActive(playing && Input::keysInUse());
}

void BoardCursor::place() {
    if (GameObject* look = Cursor.get()) look->localPosition = {At.x, At.y, kCursorZ};
}

void BoardCursor::describe(FieldVisitor& v) {
    v.ref("Cursor", Cursor);
    v.field("At", At);
}
