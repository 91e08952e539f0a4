#pragma once
// Start positions and small helpers for the tests of processing, special jewels, the drop timer,
// the star and the effects.
#include <string>
#include <tuple>
#include <vector>

#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "support/PlayDriver.h"

namespace special {

// The board is filled 3.3 s after the scene starts and the jewels are at rest 1.1 s later.
constexpr float kSettled = 4.7f;

// (x, y, type) entries laid over the quiet pattern.
using Overrides = std::vector<std::tuple<int, int, int>>;

// Types 2 to 5 with no run anywhere; 0 and 1 are left for the cases.
inline int quietType(int x, int y) { return 2 + (x + 2 * y) % 4; }

// A start position: the quiet pattern, one possible move in row 7 (so the board is never rebuilt
// for want of a move), then the overrides.
inline std::string boardText(const Overrides& overrides = {}) {
    BoardGrid<int> t;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) t(x, y) = quietType(x, y);
    t(0, 7) = t(1, 7) = t(3, 7) = 0;
    for (auto [x, y, type] : overrides) t(x, y) = type;
    std::string text;
    for (int y = kBoardRows - 1; y >= 0; --y) {
        for (int x = 0; x < kBoardCols; ++x) text += std::to_string(t(x, y)) + (x + 1 < kBoardCols ? " " : "\n");
    }
    return text;
}

inline Jewel* jewelAt(int x, int y) {
    engine::GameObject* o = JewelSpawn::JewelList(x, y).get();
    return o ? o->GetComponent<Jewel>() : nullptr;
}

inline Cell* cellAt(int x, int y) {
    engine::GameObject* o = CellScript::Cells(x, y).get();
    return o ? o->GetComponent<Cell>() : nullptr;
}

// The jewels by board position as they are now; entries stay valid while the jewels live.
inline BoardGrid<ObjRef> snapshot() { return JewelSpawn::JewelList; }

inline Jewel* jewelOf(const ObjRef& r) { return r ? r->GetComponent<Jewel>() : nullptr; }

// A swap by pointer: press on the first jewel, then point at its neighbour on the next frame.
inline void swapByPointer(PlayDriver& d, int ax, int ay, int bx, int by) {
    d.pressCell(ax, ay);
    d.frames(1);
    d.moveCell(bx, by);
    d.frames(1);
    d.releaseCell(bx, by);
}

// Live scene objects with this name.
inline int countNamed(const std::string& name) {
    int n = 0;
    for (auto* o : engine::Engine::current().sceneObjects())
        if (o->name == name) ++n;
    return n;
}

inline engine::GameObject* lastNamed(const std::string& name) {
    engine::GameObject* last = nullptr;
    for (auto* o : engine::Engine::current().sceneObjects())
        if (o->name == name) last = o;
    return last;
}

// Starts a level fixture from a start position and lets the first fill come to rest.
inline void startSettled(PlayDriver& d, const std::string& map, const Overrides& overrides = {}) {
    d.startLevel(map, 1, boardText(overrides));
    d.seconds(kSettled);
}

}  // namespace special
