#include "menus/WorldMove.h"

#include <cmath>

#include "engine/Api.h"
#include "menus/SlideStep.h"
#include "menus/WorldTouch.h"

using namespace engine;

namespace {
constexpr float kTolerance = 0.15f;
}

void WorldMove::Update() {
    if (X != -100 && gameObject()->localPosition.x != static_cast<float>(X)) MoveToX(static_cast<float>(X));
}

void WorldMove::MoveToX(float x) {
    Vec3& p = gameObject()->localPosition;
    // Arrival is only tested before a step, and a step may pass the target: the strip overshoots
    // a little and comes back.
    if (std::fabs(x - p.x) <= kTolerance) {
        p.x = x;
        X = -100;
        if (left) {
            if (WorldTouch::WorldIndex <= 2) ++WorldTouch::WorldIndex;
        } else if (WorldTouch::WorldIndex >= 1) {
            --WorldTouch::WorldIndex;
        }
    } else {
        left = p.x > x;
        p.x = SlideStep(p.x, x, 10 * Time::smoothDeltaTime(), kTolerance);
    }
}

void WorldMove::describe(FieldVisitor& v) {
    v.field("X", X);
    v.field("left", left);
}
