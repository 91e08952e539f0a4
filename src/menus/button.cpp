#include "menus/button.h"

#include <algorithm>
#include <cmath>

#include "engine/Api.h"

using namespace engine;

namespace {
constexpr float kTolerance = 0.15f;
}

void button::Update() {
    if (X != -1 && gameObject()->localPosition.x != X) MoveToX(X);
}

void button::MoveToX(float x) {
    Vec3& p = gameObject()->localPosition;
    // A step may pass the target, by no more than half the tolerance; the next one lands on it.
    if (std::fabs(x - p.x) > kTolerance) {
        const float step = 8.0f * Time::smoothDeltaTime();
        p.x = x > p.x ? std::min(p.x + step, x + kTolerance / 2) : std::max(p.x - step, x - kTolerance / 2);
    } else {
        p.x = x;
        X = -1;
    }
}

void button::describe(FieldVisitor& v) { v.field("X", X); }
