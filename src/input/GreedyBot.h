#pragma once
#include <array>

#include "board/BoardGrid.h"

class Touch;

// The stronger bot (--autoplay=greedy): of every swap a player could make now, it plays the one
// that does most for the level, judged on a snapshot of the board without touching a jewel or the
// random generator, so a run stays reproducible from its seed.
class GreedyBot {
public:
    // What one swap would do, as far as it can be seen before anything falls.
    struct Outcome {
        int hits = 0;          // jewels destroyed on cells that still have layers
        int destroyed = 0;     // jewels destroyed in all
        int breaks = 0;        // locks and ice broken
        int lockRows = 0;      // rows held empty under the broken locks
        int starDrop = 0;      // rows the star jewel comes down, or jewels destroyed below it
        int special = 0;       // 1 a bomb made, 2 a colour bomb made
        double value() const;
    };

    // The two jewels of the best legal swap whose jewels are both at rest, or two empty entries.
    std::array<ObjRef, 2> choose(Touch& touch);

    // The outcome of swapping the jewels at (ax, ay) and (bx, by) on the board as it stands.
    Outcome judge(int ax, int ay, int bx, int by) const;
};
