#pragma once

#include "engine/Api.h"

namespace game {

// The cards of the board's elements (ElementCards): a card template per element with its picture,
// the behaviour on an object of its own, and the pause screen's level label made tappable, with a
// caption that says so. `goalCard` is the level mode's goal card template the cards go under, and
// `boardScale` the scale of the board they are shown over.
void elementCards(engine::GameObject* goalCard, float boardScale, engine::GameObject* pauseContent,
                  engine::GameObject* levelLabel);

}  // namespace game
