#pragma once
#include <array>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Vec.h"

// Finds one possible move on a snapshot of the jewel types, without touching a jewel.
class Supporter {
public:
    using Pair = std::array<engine::Vec2, 2>;
    static Pair noMove() { return {engine::Vec2(-1, -1), engine::Vec2(-1, -1)}; }

    BoardGrid<int> virtualjewel;  // type per position, -1 where no jewel can take part
    Pair Result = noMove();

    Supporter() { virtualjewel.fill(-1); }
    void SetVirtualJewel();
    std::array<ObjRef, 2> MoveSupportPiece();
    Pair positionChecker(int x, int y);
    std::vector<engine::Vec2> same(int x, int y);
    Pair YChecker(engine::Vec2 v, int x, int y);
    Pair XChecker(engine::Vec2 v, int x, int y);
    std::vector<engine::Vec2> sameJump(int x, int y);
    Pair JumpChecker(int x, int y);
    std::array<ObjRef, 2> ObjFinder(const Pair& v);
};
