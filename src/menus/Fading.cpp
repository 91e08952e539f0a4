/*
 * Steps the opacity by elapsed time in each overlay pass and draws the texture over the screen
 * with it; BeginFade and a completed scene load only turn the direction that later passes follow.
 */
#include "menus/Fading.h"

#include <algorithm>
#include <utility>

#include "engine/Api.h"

using namespace engine;

void Fading::Awake() {
    SceneManager::AddLoadedListener(this, [this] { OnLevelWasLoaded(); });
}

void Fading::OnOverlay() {
    // At 0.5 per second a full fade takes 2 seconds; the clamp then holds it at 0 or 1.
    alpha += static_cast<float>(fadeDir) * fadeSpeed * Time::deltaTime();
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    Color c = Overlay::color();
    c.a = alpha;
    Overlay::setColor(c);
    Overlay::setDepth(drawDept);
    Overlay::DrawTexture(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()),
                         fadeOutTexture.name);
    lastAlpha_ = alpha;
}

float Fading::TakeLastAlpha() { return std::exchange(lastAlpha_, -1.0f); }

float Fading::BeginFade(int direction) {
    fadeDir = direction;
    return fadeSpeed;
}

void Fading::OnLevelWasLoaded() { fadeDir = -1; }

void Fading::describe(FieldVisitor& v) {
    v.field("fadeSpeed", fadeSpeed);
    v.field("drawDept", drawDept);
    v.field("alpha", alpha);
    v.field("fadeDir", fadeDir);
}
