/*
 * Takes the distance between height/width and 5:3 off the x scale: 1080 by 1920 pixels loses about
 * 0.11.
 */
#include "menus/Screenresuluton.h"

#include <cmath>

#include "engine/Api.h"

using namespace engine;

void Screenresuluton::Start() {
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    const float c = std::fabs(kReferenceAspect - aspect);
    if (GameObject* o = cube.get()) o->localScale.x -= c;
}

void Screenresuluton::describe(FieldVisitor& v) { v.ref("cube", cube); }
