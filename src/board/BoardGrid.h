#pragma once
#include <array>

#include "engine/ObjRef.h"

// The board is 7 columns by 9 rows; x is the column from the left, y the row from the bottom.
constexpr int kBoardCols = 7;
constexpr int kBoardRows = 9;

// A 7 x 9 grid indexed [x, y], stored column by column (the order the state dump uses).
template <class T>
struct BoardGrid {
    std::array<T, kBoardCols * kBoardRows> cells{};

    static bool inside(int x, int y) { return x >= 0 && x < kBoardCols && y >= 0 && y < kBoardRows; }
    T& operator()(int x, int y) { return cells[x * kBoardRows + y]; }
    const T& operator()(int x, int y) const { return cells[x * kBoardRows + y]; }
    T* data() { return cells.data(); }
    void fill(const T& v) { cells.fill(v); }
};
