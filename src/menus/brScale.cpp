#include "menus/brScale.h"

#include <algorithm>
#include <cmath>

#include "engine/Api.h"

using namespace engine;

namespace {
constexpr float kTolerance = 0.45f;
}

void brScale::Update() {
    if (X != -1 && gameObject()->localScale.x != X) ScaleX(X);
}

void brScale::ScaleX(float x) {
    Vec3& s = gameObject()->localScale;
    if (std::fabs(x - s.x) > kTolerance) {
        // A step may pass the target, by no more than half the tolerance; the next one lands on it.
        const float step = 31.6f * Time::smoothDeltaTime();
        s.x = x > s.x ? std::min(s.x + step, x + kTolerance / 2) : std::max(s.x - step, x - kTolerance / 2);
    } else {
        s.x = x;
        X = -1;
    }
}

void brScale::describe(FieldVisitor& v) { v.field("X", X); }
