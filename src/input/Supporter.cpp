#include "input/Supporter.h"

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"

using engine::Vec2;

namespace {

Vec2 pos(int x, int y) { return Vec2(static_cast<float>(x), static_cast<float>(y)); }
bool isMove(const Supporter::Pair& r) { return r[0].x != -1; }

struct View {
    const BoardGrid<int>& v;
    int T;
    bool inside(int x, int y) const { return BoardGrid<int>::inside(x, y); }
    bool holds(int x, int y) const { return inside(x, y) && v(x, y) >= 0; }
    bool matches(int x, int y) const { return inside(x, y) && v(x, y) == T; }
    // Holds a jewel that a jewel of kind T may be swapped with: the swap refuses a colour bomb
    // with the star, so that pair is never a move.
    bool takes(int x, int y) const { return holds(x, y) && !(T == kColourBomb && v(x, y) == kStarJewel); }
};

}  // namespace

void Supporter::SetVirtualJewel() {
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            // Lock and ice keep their jewels out of every move.
            const Jewel* j = JewelSpawn::jewelAt(x, y);
            virtualjewel(x, y) = j && CellScript::map(x, y) <= kMostLayers ? j->type : -1;
        }
}

std::array<ObjRef, 2> Supporter::MoveSupportPiece() {
    SetVirtualJewel();
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            if (virtualjewel(x, y) < 0) continue;
            Pair r = positionChecker(x, y);
            Result = r;
            if (isMove(r)) return ObjFinder(r);
        }
    return {};
}

Supporter::Pair Supporter::positionChecker(int x, int y) {
    for (const Vec2& p : same(x, y)) {
        Pair r = YChecker(p, x, y);
        if (!isMove(r)) r = XChecker(p, x, y);
        if (isMove(r)) return r;
    }
    return JumpChecker(x, y);
}

std::vector<Vec2> Supporter::same(int x, int y) {
    View w{virtualjewel, virtualjewel(x, y)};
    const int cand[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
    std::vector<Vec2> out;
    for (auto& c : cand) {
        // A colour bomb goes with any neighbour, so every neighbour on the board is its partner.
        if (w.T == kColourBomb ? w.inside(c[0], c[1]) : w.matches(c[0], c[1])) out.push_back(pos(c[0], c[1]));
    }
    return out;
}

Supporter::Pair Supporter::YChecker(Vec2 v, int x, int y) {
    View w{virtualjewel, virtualjewel(x, y)};
    if (w.T == kColourBomb) {
        if (w.takes(x + 1, y)) return {pos(x, y), pos(x + 1, y)};
        if (w.takes(x - 1, y)) return {pos(x, y), pos(x - 1, y)};
    }
    const int px = static_cast<int>(v.x);
    int dir = 0;
    if (px > x) dir = 1;
    else if (px < x) dir = -1;
    if (dir == 0) return noMove();
    const int tx = x + 2 * dir;
    if (!w.takes(tx, y)) return noMove();
    // The source comes into the target from below, from above, or from beyond it in the row.
    const int src[3][2] = {{tx, y - 1}, {tx, y + 1}, {tx + dir, y}};
    for (auto& s : src)
        if (w.matches(s[0], s[1])) return {pos(tx, y), pos(s[0], s[1])};
    return noMove();
}

Supporter::Pair Supporter::XChecker(Vec2 v, int x, int y) {
    View w{virtualjewel, virtualjewel(x, y)};
    if (w.T == kColourBomb) {
        if (w.takes(x, y + 1)) return {pos(x, y), pos(x, y + 1)};
        if (w.takes(x, y - 1)) return {pos(x, y), pos(x, y - 1)};
    }
    const int py = static_cast<int>(v.y);
    int dir = 0;
    if (py > y) dir = 1;
    else if (py < y) dir = -1;
    if (dir == 0) return noMove();
    const int ty = y + 2 * dir;
    if (!w.takes(x, ty)) return noMove();
    // The source comes into the target from the left, from the right, or from beyond it in the column.
    const int src[3][2] = {{x - 1, ty}, {x + 1, ty}, {x, ty + dir}};
    for (auto& s : src)
        if (w.matches(s[0], s[1])) return {pos(x, ty), pos(s[0], s[1])};
    return noMove();
}

std::vector<Vec2> Supporter::sameJump(int x, int y) {
    View w{virtualjewel, virtualjewel(x, y)};
    const int cand[4][2] = {{x - 1, y - 1}, {x + 1, y + 1}, {x + 1, y - 1}, {x - 1, y + 1}};
    std::vector<Vec2> out;
    for (auto& c : cand)
        if (w.matches(c[0], c[1])) out.push_back(pos(c[0], c[1]));
    return out;
}

Supporter::Pair Supporter::JumpChecker(int x, int y) {
    View w{virtualjewel, virtualjewel(x, y)};
    const std::vector<Vec2> d = sameJump(x, y);
    if (d.size() < 2) return noMove();
    for (std::size_t i = 0; i < d.size(); ++i)
        for (std::size_t j = i + 1; j < d.size(); ++j) {
            Vec2 m((d[i].x + d[j].x) / 2, (d[i].y + d[j].y) / 2);
            if (m == pos(x, y)) continue;  // opposite corners
            const int mx = static_cast<int>(m.x), my = static_cast<int>(m.y);
            if (w.holds(mx, my)) return {pos(x, y), pos(mx, my)};
        }
    return noMove();
}

std::array<ObjRef, 2> Supporter::ObjFinder(const Pair& v) {
    std::array<ObjRef, 2> out;
    for (int i = 0; i < 2; ++i) {
        const int px = static_cast<int>(v[i].x), py = static_cast<int>(v[i].y);
        if (BoardGrid<ObjRef>::inside(px, py)) out[i] = JewelSpawn::JewelList(px, py);
    }
    return out;
}
