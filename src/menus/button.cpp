/*
 * Steps the local x towards X at 8 units a second and snaps to it within 0.15; since -1 means
 * idle, it cannot serve as a target.
 */
#include "menus/button.h"

#include <cmath>

#include "engine/Api.h"
#include "menus/SlideStep.h"

using namespace engine;

namespace {
constexpr float kTolerance = 0.15f;
}

void button::Update() {
    if (X != -1 && gameObject()->localPosition.x != X) MoveToX(X);
}

void button::MoveToX(float x) {
    Vec3& p = gameObject()->localPosition;
    if (std::fabs(x - p.x) > kTolerance) {
        p.x = SlideStep(p.x, x, 8.0f * Time::smoothDeltaTime(), kTolerance);
    } else {
        p.x = x;
        X = -1;
    }
}

void button::describe(FieldVisitor& v) { v.field("X", X); }
