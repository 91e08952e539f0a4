#pragma once
#include <vector>

#include "engine/Vec.h"

// Run scans through one board position. Row operations take the row first.
class JewelController {
public:
    static std::vector<engine::Vec2> RowChecker(int type, int y, int x);
    static std::vector<engine::Vec2> LeftChecker(int type, int y, int x);
    static std::vector<engine::Vec2> RightChecker(int type, int y, int x);
    static std::vector<engine::Vec2> ColumnChecker(int type, int x, int y);
    static std::vector<engine::Vec2> DownChecker(int type, int x, int y);
    static std::vector<engine::Vec2> UpChecker(int type, int x, int y);
    // A jewel there of the given type that may extend a run.
    static bool Matchable(int type, int x, int y);
    // A lock or ice over (x, y): its jewel is in no run, neither as a neighbour nor as the jewel
    // asked about, whether it sits there or would be swapped in.
    static bool Guarded(int x, int y);
};
