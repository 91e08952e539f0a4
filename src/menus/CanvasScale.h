#pragma once
#include "engine/Behaviour.h"
#include "engine/ObjRef.h"

// Scales and moves one object in proportion to the screen, once, when it starts. The object sits
// on a screen canvas, whose units are the screen's pixels from its bottom-left corner; its place
// and size there were laid out for 480 x 800. Both axes of the size follow the width, so the
// object keeps its shape and fits the screen's width; its place keeps its share of the width
// and of the height.
class CanvasScale : public engine::BehaviourT<CanvasScale> {
public:
    ObjRef gObject;
    float ratioW = 1;  // screen width / 480
    float ratioH = 1;  // screen height / 800

    static constexpr float kReferenceWidth = 480;
    static constexpr float kReferenceHeight = 800;

    void Start() override;

    void describe(engine::FieldVisitor& v) override;
};
