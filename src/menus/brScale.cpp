/*
 * Each frame moves the x scale towards X at 31.6 a second; within 0.45 it snaps to the target and
 * goes idle by resetting X.
 */
#include "menus/brScale.h"

#include <cmath>

#include "engine/Api.h"
#include "menus/SlideStep.h"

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
        s.x = SlideStep(s.x, x, 31.6f * Time::smoothDeltaTime(), kTolerance);
    } else {
        s.x = x;
        X = -1;
    }
}

void brScale::describe(FieldVisitor& v) { v.field("X", X); }
