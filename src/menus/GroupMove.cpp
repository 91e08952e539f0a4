/*
 * Steps the strip towards X at 10 units a second and, on arrival, sets X back to the idle -100 and
 * shifts the shared page index by one.
 */
#include "menus/GroupMove.h"

#include <cmath>

#include "engine/Api.h"
#include "menus/SelectMapTouch.h"

using namespace engine;

void GroupMove::Update() {
    if (X != -100 && gameObject()->localPosition.x != X) MoveToX(X);
}

void GroupMove::MoveToX(float x) {
    Vec3& p = gameObject()->localPosition;
    // Unlike the world strip, a step stops at the target and arrival is tested again after it.
    if (std::fabs(x - p.x) > 0.15f) {
        if (x < p.x) {
            p.x -= 10 * Time::smoothDeltaTime();
            if (p.x <= x) p.x = x;
            left = true;
        }
        // An overshoot above was already cut to x, so this branch cannot step back in the same
        // call.
        if (p.x < x) {
            p.x += 10 * Time::smoothDeltaTime();
            if (p.x >= x) p.x = x;
            left = false;
        }
    }
    // Going left from index 4 gives 5, the highest reached here; going right stops at 0.
    if (std::fabs(x - p.x) <= 0.15f) {
        p.x = x;
        X = -100;
        if (left) {
            if (SelectMapTouch::GroupIndex <= 4) ++SelectMapTouch::GroupIndex;
        } else if (SelectMapTouch::GroupIndex >= 1) {
            --SelectMapTouch::GroupIndex;
        }
    }
}

void GroupMove::describe(FieldVisitor& v) {
    v.field("X", X);
    v.field("left", left);
}
