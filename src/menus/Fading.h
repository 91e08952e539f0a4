#pragma once
#include "engine/Behaviour.h"
#include "engine/Components.h"

// The splash's overlay: a texture over the whole screen whose opacity runs towards clear (fade
// in) or opaque (fade out) in every overlay drawing pass.
class Fading : public engine::BehaviourT<Fading> {
public:
    engine::Sprite fadeOutTexture;
    float fadeSpeed = 0.5f;  // opacity per second
    int drawDept = -1000;    // in front of every other overlay drawing
    float alpha = 1.0f;
    int fadeDir = -1;        // -1 towards clear, +1 towards opaque

    void Awake() override;
    void OnOverlay() override;
    // Sets the direction and returns the fade speed.
    float BeginFade(int direction);
    // Every completed scene load starts a fade in.
    void OnLevelWasLoaded();
    // The opacity the last overlay drawn had, once, or -1 when none has been drawn since the last
    // call: the change to the next scene goes on from it.
    static float TakeLastAlpha();

    void describe(engine::FieldVisitor& v) override;

private:
    static inline float lastAlpha_ = -1;
};
