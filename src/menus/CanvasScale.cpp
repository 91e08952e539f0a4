#include "menus/CanvasScale.h"

#include "engine/Api.h"

using namespace engine;

void CanvasScale::Start() {
    ratioW = static_cast<float>(Screen::width()) / kReferenceWidth;
    ratioH = static_cast<float>(Screen::height()) / kReferenceHeight;
    GameObject* o = gObject.get();
    if (!o) return;
    o->localScale = {o->localScale.x * ratioW, o->localScale.y * ratioW, 0};
    // Its place on the canvas (the canvas's space is the one this object is laid out in).
    o->localPosition = {o->localPosition.x * ratioW, o->localPosition.y * ratioH, 0};
}

void CanvasScale::describe(FieldVisitor& v) {
    v.ref("gObject", gObject);
    v.field("ratioW", ratioW);
    v.field("ratioH", ratioH);
}
