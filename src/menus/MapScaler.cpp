/*
 * Takes one amount off both x and y scale: a 480 x 960 screen has aspect 2 and loses about 0.133.
 */
#include "menus/MapScaler.h"

#include <cmath>

#include "engine/Api.h"

using namespace engine;

float MapScaler::Shrink() {
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    return std::fabs((kReferenceAspect - aspect) / kDivisor);
}

void MapScaler::Start() {
    const float c = Shrink();
    Vec3& s = gameObject()->localScale;
    s = {s.x - c, s.y - c, s.z};
}
