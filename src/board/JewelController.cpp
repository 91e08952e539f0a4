/*
 * Finds the horizontal and vertical runs of one jewel type through a board position. Each run
 * check rejects a guarded centre, scans outwards both ways until a cell fails to match, then joins
 * the halves in ascending order. Nothing is stored or changed here, so results hold only for the
 * board as it stands.
 */
#include "board/JewelController.h"

#include <algorithm>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"

using engine::Vec2;

namespace {

Vec2 pos(int x, int y) { return Vec2(static_cast<float>(x), static_cast<float>(y)); }

// Joins the scans on both sides of (x, y) into one run list, or nothing when fewer than two
// neighbours were found.
std::vector<Vec2> joinRun(std::vector<Vec2> before, Vec2 centre, const std::vector<Vec2>& after) {
    // Matches at x = 1, 2 and 4 around centre 3 count 2 + 1, giving the run 1, 2, 3, 4. A result
    // is either empty or at least three long.
    if (before.size() + after.size() < 2) return {};
    before.reserve(before.size() + 1 + after.size());
    before.push_back(centre);
    before.insert(before.end(), after.begin(), after.end());
    return before;
}

}  // namespace

bool JewelController::Matchable(int type, int x, int y) {
    const Jewel* j = JewelSpawn::jewelAt(x, y);
    if (!j) return false;
    // Locked and iced jewels never extend a run; nor do jewels on their way somewhere or out.
    return j->type == type && !j->isDestroy && !j->isMove && !Guarded(x, y);
}

std::vector<Vec2> JewelController::LeftChecker(int type, int y, int x) {
    std::vector<Vec2> found;
    for (int i = x - 1; i >= 0 && Matchable(type, i, y); --i) found.push_back(pos(i, y));
    // Found outwards as 2, 1 and turned into 1, 2, because Editor picks a special jewel's cell by
    // its index in the run.
    std::reverse(found.begin(), found.end());
    return found;
}

std::vector<Vec2> JewelController::RightChecker(int type, int y, int x) {
    std::vector<Vec2> found;
    for (int i = x + 1; i < kBoardCols && Matchable(type, i, y); ++i) found.push_back(pos(i, y));
    return found;
}

std::vector<Vec2> JewelController::DownChecker(int type, int x, int y) {
    std::vector<Vec2> found;
    for (int j = y - 1; j >= 0 && Matchable(type, x, j); --j) found.push_back(pos(x, j));
    std::reverse(found.begin(), found.end());
    return found;
}

std::vector<Vec2> JewelController::UpChecker(int type, int x, int y) {
    std::vector<Vec2> found;
    for (int j = y + 1; j < kBoardRows && Matchable(type, x, j); ++j) found.push_back(pos(x, j));
    return found;
}

bool JewelController::Guarded(int x, int y) {
    // A position off the board counts as unguarded, and its code is not read.
    return BoardGrid<int>::inside(x, y) && CellScript::map(x, y) > kMostLayers;
}

std::vector<Vec2> JewelController::RowChecker(int type, int y, int x) {
    // The centre's own jewel is not checked against type; the caller vouches for it.
    if (Guarded(x, y)) return {};
    return joinRun(LeftChecker(type, y, x), pos(x, y), RightChecker(type, y, x));
}

std::vector<Vec2> JewelController::ColumnChecker(int type, int x, int y) {
    if (Guarded(x, y)) return {};
    return joinRun(DownChecker(type, x, y), pos(x, y), UpChecker(type, x, y));
}
