#include "scenes/PlayLayout.h"

#include <algorithm>

#include "engine/Api.h"
#include "menus/MapScaler.h"

namespace game {

PlayLayout PlayLayout::ofScreen() {
    using engine::Screen;
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    PlayLayout l;
    l.widthFit = 10 / aspect / 6;
    l.boardScale = 1 - MapScaler::Shrink();
    l.barScale = std::min(l.widthFit, l.boardScale);
    // The height the bar leaves and what the frame does not take of it. Where that is little (5:3,
    // 16:9) the frame's top band tucks under the bar, as drawn; where there is more, the board
    // stands in its middle, with as much of it above as below; in between (16:9 to 18:9) the one
    // blends into the other.
    const float barBottom = 5 - kBarDepth * l.barScale;
    const float spare = barBottom + 5 - (kFrameTop - kFrameBottom) * l.boardScale;
    const float t = std::clamp((spare - kJoinedUpTo) / kBlend, 0.0f, 1.0f);
    const float frameTop = barBottom - (t * spare / 2 - (1 - t) * kTuck);
    l.boardY = frameTop - (kFrameTop - kBoardCentreY) * l.boardScale;
    return l;
}

}  // namespace game
