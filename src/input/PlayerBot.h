#pragma once
#include <array>
#include <cstdint>
#include <random>
#include <vector>

#include "board/BoardGrid.h"

class Touch;

// The player-speed bot (--autoplay=player): it plays as a person of average skill does, and the
// level checker reads the levels' difficulty off how often it wins. These figures are the model;
// keep them, so that a curve tuned on this bot means the same from one tuning to the next:
// - it moves a reaction time after the board comes to rest, drawn evenly from 0.8 to 2.0 s;
// - four times in five it plays what the greedy bot would, otherwise a random legal swap;
// - it takes no hint, and its swap is a player's (the same run test, cooldown and timers).
// Its draws come from a generator of its own, seeded from the run's seed, so the game's own
// random numbers are drawn as in a play by hand.
class PlayerBot {
public:
    static constexpr float kReactionMin = 0.8f;
    static constexpr float kReactionMax = 2.0f;
    static constexpr int kGreedyOneIn = 5;  // of every five moves, four are the greedy bot's

    explicit PlayerBot(std::uint32_t seed = 1);

    // One frame: waits for the board to rest, then out the reaction time, then swaps.
    void step(Touch& touch);

    // Every swap a player could make now that stands: both jewels at rest, neighbours, and the
    // swap makes a run or is a colour bomb's sweep.
    static std::vector<std::array<ObjRef, 2>> legalSwaps(Touch& touch);

    // Nothing falls, slides, is destroyed or waits for the drop pass, and the board takes input.
    static bool boardAtRest(const Touch& touch);

private:
    std::mt19937 rng_;
    bool waiting_ = false;  // the board is at rest and the reaction time runs
    double due_ = 0;        // game time at which the reaction time is over
    std::array<ObjRef, 2> pick(Touch& touch);
};
