#pragma once

// The numbers the board's rules give to jewel types, powers and cells, named once. Level files,
// start positions and state dumps carry these numbers, so their values never change.

// Jewel.type: the colour kinds count from 0. The colour bomb and the star jewel carry the same
// number as their type and as their power.
constexpr int kLevelColours = 6;    // kinds 0 to 5 in level mode
constexpr int kClassicColours = 7;  // kinds 0 to 6 in classic mode
constexpr int kColourBomb = 9;
constexpr int kStarJewel = 99;

// A colour jewel's type (not a colour bomb's, not the star jewel's): only these take a power.
constexpr bool isColourType(int type) { return type < kColourBomb; }

// Jewel.PowerUp, besides the colour bomb and the star jewel above.
constexpr int kNoPower = 0;
constexpr int kBombPower = 1;  // the 3 x 3 area around it
constexpr int kRowLightning = 2;
constexpr int kColumnLightning = 3;
constexpr int kClockPower = 4;  // more time on the bar

// Cell codes (CellScript.map): kHole or less is no cell; 1 to kMostLayers a plain cell of that
// many layers; from kFirstEffectCode on a lock or ice (the units digit) over a cell of as many
// layers as the tens digit. Codes above kMostLayers keep their jewel out of runs and moves.
constexpr int kHole = 0;
constexpr int kMostLayers = 9;
constexpr int kFirstEffectCode = 11;
constexpr int kLockDigit = 4;
constexpr int kIceDigit = 5;
