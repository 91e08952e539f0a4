#include "input/GreedyBot.h"

#include <vector>

#include "board/BoardCodes.h"
#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelController.h"
#include "board/JewelSpawn.h"
#include "input/Touch.h"
#include "play/MapLoader.h"

namespace {

constexpr int kNone = -1;

// Layers the cell at (x, y) still asks for: a jewel destroyed there counts.
bool needsHits(int x, int y) {
    const Cell* c = CellScript::cellAt(x, y);
    return MapLoader::Mode == 1 && c && !c->isEmpty && c->Type > 0;
}

struct Board {
    BoardGrid<int> type;   // kNone where no jewel could take part
    BoardGrid<int> power;
    BoardGrid<char> rest;  // the jewel may extend a run: at rest and not protected
    Board() {
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y) {
                const Jewel* j = JewelSpawn::jewelAt(x, y);
                type(x, y) = j ? j->type : kNone;
                power(x, y) = j ? j->PowerUp : kNoPower;
                rest(x, y) = j && j->atRest() && !JewelController::Guarded(x, y);
            }
    }
    bool matches(int t, int x, int y) const {
        return BoardGrid<int>::inside(x, y) && rest(x, y) && type(x, y) == t;
    }
    // The run of one line through (x, y): the positions, or nothing when shorter than three.
    std::vector<std::pair<int, int>> line(int x, int y, int dx, int dy) const {
        const int t = type(x, y);
        std::vector<std::pair<int, int>> out{{x, y}};
        for (int s : {-1, 1})
            for (int k = 1; matches(t, x + s * k * dx, y + s * k * dy); ++k) out.emplace_back(x + s * k * dx, y + s * k * dy);
        if (out.size() < 3) out.clear();
        return out;
    }
};

}  // namespace

double GreedyBot::Outcome::value() const {
    // Layers are what a level asks for; a lock also holds the cells under it empty, and the star
    // jewel only wins once it is down. New special jewels pay off on later moves.
    return hits * 1.0 + breaks * 2.0 + lockRows * 1.0 + starDrop * 6.0 + (special == 2 ? 3.5 : special * 1.5) +
           destroyed * 0.2;
}

GreedyBot::Outcome GreedyBot::judge(int ax, int ay, int bx, int by) const {
    Board b;
    Outcome out;
    const int ta = b.type(ax, ay), tb = b.type(bx, by);
    BoardGrid<char> gone;
    gone.fill(0);
    BoardGrid<char> broken;
    broken.fill(0);
    std::vector<std::pair<int, int>> queue;
    auto destroy = [&](int x, int y) {
        if (!BoardGrid<int>::inside(x, y) || gone(x, y) || b.type(x, y) == kNone || b.type(x, y) == kStarJewel) return;
        if (JewelController::Guarded(x, y)) {
            broken(x, y) = 1;
            return;
        }
        gone(x, y) = 1;
        queue.emplace_back(x, y);
    };

    if (Touch::Sweeps(ta, tb)) {
        // The colour sweep takes every jewel of the other kind and breaks lock and ice over them.
        const int kind = ta == kColourBomb ? tb : ta;
        for (int x = 0; x < kBoardCols; ++x)
            for (int y = 0; y < kBoardRows; ++y)
                if (b.type(x, y) == kind) destroy(x, y);
        destroy(ax, ay);
        destroy(bx, by);
    } else {
        std::swap(b.type(ax, ay), b.type(bx, by));
        std::swap(b.power(ax, ay), b.power(bx, by));
        for (auto [x, y] : {std::pair{ax, ay}, std::pair{bx, by}}) {
            if (JewelController::Guarded(x, y) || b.type(x, y) == kStarJewel) continue;
            b.rest(x, y) = 1;
            auto row = b.line(x, y, 1, 0);
            auto col = b.line(x, y, 0, 1);
            const std::size_t n = row.size() + col.size();
            if (n >= 5) out.special = 2;
            else if (n == 4 && out.special == 0) out.special = 1;
            for (auto [px, py] : row) destroy(px, py);
            for (auto [px, py] : col) destroy(px, py);
        }
        // The star jewel swapped downwards comes down with the swap.
        if (ta == kStarJewel && ax == bx && by < ay && !queue.empty()) out.starDrop += ay - by;
        if (tb == kStarJewel && ax == bx && ay < by && !queue.empty()) out.starDrop += by - ay;
    }

    // Powers of the destroyed jewels go off in turn: bombs take the 3 x 3 around them, lightning
    // its row or column.
    for (std::size_t i = 0; i < queue.size(); ++i) {
        auto [x, y] = queue[i];
        switch (b.power(x, y)) {
            case kBombPower:
                for (int dx = -1; dx <= 1; ++dx)
                    for (int dy = -1; dy <= 1; ++dy) destroy(x + dx, y + dy);
                break;
            case kRowLightning:
                for (int c = 0; c < kBoardCols; ++c) destroy(c, y);
                break;
            case kColumnLightning:
                for (int r = 0; r < kBoardRows; ++r) destroy(x, r);
                break;
            default:
                break;
        }
    }

    // Lock and ice break next to every destroyed jewel.
    for (auto [x, y] : queue) {
        const int d[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
        for (auto& k : d) {
            const int nx = x + k[0], ny = y + k[1];
            if (BoardGrid<int>::inside(nx, ny) && CellScript::map(nx, ny) >= kFirstEffectCode) broken(nx, ny) = 1;
        }
    }

    const engine::GameObject* starObj = MapLoader::starwin.get();
    const Jewel* star = starObj ? starObj->GetComponent<Jewel>() : nullptr;
    const int sx = star ? static_cast<int>(star->PosMap.x) : -1, sy = star ? static_cast<int>(star->PosMap.y) : -1;
    for (auto [x, y] : queue) {
        ++out.destroyed;
        if (needsHits(x, y)) ++out.hits;
        if (x == sx && y < sy) ++out.starDrop;
    }
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            if (!broken(x, y)) continue;
            ++out.breaks;
            if (CellScript::followsLockRule(CellScript::map(x, y)))
                for (int r = 0; r < y; ++r) out.lockRows += CellScript::map(x, r) > kHole;
        }
    return out;
}

std::array<ObjRef, 2> GreedyBot::choose(Touch& touch) {
    std::array<ObjRef, 2> best;
    double bestValue = -1;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            Jewel* a = JewelSpawn::jewelAt(x, y);
            if (!a || !a->atRest()) continue;
            for (auto [nx, ny] : {std::pair{x + 1, y}, std::pair{x, y + 1}}) {
                Jewel* b = JewelSpawn::jewelAt(nx, ny);
                if (!b || !b->atRest()) continue;
                engine::GameObject* oa = a->gameObject();
                engine::GameObject* ob = b->gameObject();
                if (!Touch::Sweeps(a->type, b->type) && !touch.BackChecker(oa, ob) && !touch.BackChecker(ob, oa))
                    continue;
                // Lower swaps move more of the board above them, so they win a tie.
                const double v = judge(x, y, nx, ny).value() + 0.01 * (kBoardRows - y);
                if (v > bestValue) {
                    bestValue = v;
                    best = {ObjRef(oa), ObjRef(ob)};
                }
            }
        }
    return best;
}
