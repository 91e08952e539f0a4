#pragma once
// Helpers shared by the swap input, outcome and audio tests: a start position with known swaps,
// lookups of jewels, cells and the play's behaviours, and a fresh set of class-level flags.
#include <map>
#include <string>
#include <utility>

#include "board/CellScript.h"
#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "support/PlayDriver.h"

namespace t7 {

// Class-level flags these tests rely on, back to their process-start values (ctest gives every
// test its own process; this keeps a run of the whole binary in one process honest too).
inline void resetPlayStatics() {
    Menu::isRun = false;
    Menu::IsWin = false;
    Menu::IsLose = false;
    Menu::scorebar = 0;
    Touch::supportTime = 3.0f;
    Touch::supportTimeRp = 1.5f;
    Touch::isPause = false;
    Touch::autoplayEnabled = false;
    Touch::autoplayPlayer = false;
    Sound::isSound = false;
    Sound::switchesApplied = false;
    MapLoader::time = MapLoader::TIMEPLAYER;
    MapLoader::score = 0;
    engine::DumpLog::lists().clear();
}

// The start position of the swap tests. Everywhere but the bottom row the types are
// (x + 2y) % 4 + 2, which has no run and no swap that makes one. The bottom row starts
// 0 0 1 0: swapping (2,0) with (3,0) completes 0 0 0. `over` replaces single positions.
inline int baseType(int x, int y) { return (x + 2 * y) % 4 + 2; }

inline std::string swapBoard(const std::map<std::pair<int, int>, int>& over = {}) {
    std::map<std::pair<int, int>, int> all = {{{0, 0}, 0}, {{1, 0}, 0}, {{2, 0}, 1}, {{3, 0}, 0}};
    for (auto& [k, v] : over) all[k] = v;
    std::string s;
    for (int y = 8; y >= 0; --y)
        for (int x = 0; x < 7; ++x) {
            auto it = all.find({x, y});
            s += std::to_string(it != all.end() ? it->second : baseType(x, y));
            s += x < 6 ? " " : "\n";
        }
    return s;
}

inline engine::GameObject* jewelObj(int x, int y) { return JewelSpawn::JewelList(x, y).get(); }
inline Jewel* jewelAt(int x, int y) {
    auto* o = jewelObj(x, y);
    return o ? o->GetComponent<Jewel>() : nullptr;
}

inline Touch* touch() {
    auto* o = engine::Object::Find("Touch");
    return o ? o->GetComponent<Touch>() : nullptr;
}
inline Menu* menu() {
    auto* o = engine::Object::Find("top");
    return o ? o->GetComponent<Menu>() : nullptr;
}

inline int renderState(engine::GameObject* jewel) {
    auto* r = jewel ? jewel->FindChild("Render") : nullptr;
    auto* a = r ? r->GetComponent<engine::Animator>() : nullptr;
    return a ? a->GetInteger("state") : -1;
}

// Whether the selection marker sits on the cell at (x, y).
inline bool markerOn(int x, int y) {
    auto* cell = CellScript::Cells(x, y).get();
    return cell && cell->FindChild("SelectMarker") != nullptr;
}

// Screen pixels of an object's world position.
inline engine::Vec3 pixelOf(engine::GameObject* o) { return engine::Camera::WorldToScreenPoint(o->worldPosition()); }

// Every jewel on the board at rest and the bar running.
inline void settle(PlayDriver& d) { d.seconds(6.0f); }

// Retypes every jewel on the board as (x + y) % 3: no swap makes a run, so no move is left.
inline void removeAllMoves() {
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (auto* j = jewelAt(x, y)) j->type = (x + y) % 3;
}

inline bool heard(const std::vector<std::string>& sounds, const std::string& name) {
    for (auto& s : sounds)
        if (s == name) return true;
    return false;
}

}  // namespace t7
