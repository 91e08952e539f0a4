#pragma once
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Routine.h"
#include "engine/Vec.h"

// Board-wide operations: special-jewel placement, areas, lines, the colour sweep, the drop pass,
// effect breaks and the random extras.
class Editor {
public:
    static inline bool down = false;  // the board is busy: no selection
    // Random lightning strikes made in this process (every LightingRandomPoint call), and those
    // that found a jewel to strike; read by tests and the state dump.
    static inline int strikes = 0;
    static inline int strikeHits = 0;

    static bool NeiChecker(const std::vector<engine::Vec2>& l);
    static engine::Vec2 powerUp1(const std::vector<engine::Vec2>& r, const std::vector<engine::Vec2>& c);
    static engine::Vec2 PowerUpType(const std::vector<engine::Vec2>& r, const std::vector<engine::Vec2>& c);
    static void DropAll();
    static void DestroyAround(engine::Vec2 PosMap);
    static void RowLighting(engine::Vec2 PosMap);
    static void ColumnLighting(engine::Vec2 PosMap);
    static void cellprocess(int x, int y);
    static engine::Routine DestroyAllType(ObjRef obj);
    static void LightingRandomPoint();
    static engine::Vec2 RandomPoint();
    static engine::Vec2 RandomStarWinPosLower();
    static void addLighting();
    static int MinCell(int x);
    // Destroys the jewel at (i, j), or breaks the cell's effect when the jewel is protected.
    static void DestroyPosition(int i, int j);

    static void describeStatics(engine::FieldVisitor& v);
};
