#include "menus/MapScaler.h"

#include <cmath>

#include "engine/Api.h"

using namespace engine;

void MapScaler::Start() {
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    const float c = std::fabs((kReferenceAspect - aspect) / kDivisor);
    Vec3& s = gameObject()->localScale;
    s = {s.x - c, s.y - c, s.z};
}
