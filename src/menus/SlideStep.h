#pragma once
#include <algorithm>

// One frame's step of a menu slide from `value` towards `target`. A step may pass the target, by no
// more than half the arrival tolerance, so the next test of arrival lands on it: at a low frame
// rate a slide cannot swing about its target for ever.
inline float SlideStep(float value, float target, float step, float tolerance) {
    return target > value ? std::min(value + step, target + tolerance / 2)
                          : std::max(value - step, target - tolerance / 2);
}
