#pragma once
// Where the parts of the play scene go on this screen. The scene is drawn for 480 x 800 (six by ten
// units); on another shape the board shrinks as its shape departs from 5:3 (MapScaler), the top bar
// fits the width but grows no larger than the board (a 4:3 screen keeps the two in proportion),
// and the board sits in the middle of the height the top bar leaves, so a tall screen's spare
// height is shared out above and below it (at 5:3 there is little, and the board hangs from the bar).
#include "engine/Vec.h"

namespace game {

struct PlayLayout {
    // The 480 x 800 design, in world units: the top bar's depth under the top edge, the board's
    // centre (about which it shrinks) and its frame's top and bottom.
    static constexpr float kBarDepth = 1.4f;
    static constexpr float kBoardCentreY = -0.6f;
    static constexpr float kFrameTop = 3.75f, kFrameBottom = -4.42f;
    // The frame's top band under the bar at 480 x 800, the spare height up to which the board stays
    // joined to the bar, and how much more it takes to stand in the middle (in world units).
    static constexpr float kTuck = 0.15f;
    static constexpr float kJoinedUpTo = 0.9f;
    static constexpr float kBlend = 0.6f;

    float widthFit = 1;    // world units per design unit of a group fitted to the screen's width
    float boardScale = 1;  // the board's scale
    float barScale = 1;    // the top bar's, in world units per design unit
    float boardY = kBoardCentreY;  // where the board's centre goes

    static PlayLayout ofScreen();
    // The top bar's scale inside its width-fitted group: 1, or less where the board is smaller.
    float barInGroup() const { return barScale / widthFit; }
    // Where a point laid out around the board of the design goes with the board on this screen.
    engine::Vec3 onBoard(engine::Vec3 designed) const {
        return {designed.x * boardScale, boardY + (designed.y - kBoardCentreY) * boardScale, designed.z};
    }
};

}  // namespace game
