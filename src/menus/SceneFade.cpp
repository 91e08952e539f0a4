#include "menus/SceneFade.h"

#include <algorithm>

#include "engine/Api.h"
#include "menus/Fading.h"

using namespace engine;

void SceneFade::Awake() {
    if (live && live.get() != this) {
        Object::Destroy(gameObject());
        return;
    }
    live = this;
    Object::DontDestroyOnLoad(gameObject());
    SceneManager::AddLoadedListener(this, [this] { sceneLoaded(); });
}

void SceneFade::sceneLoaded() {
    if (!sceneSeen_) {
        sceneSeen_ = true;
        return;
    }
    // Leaving the splash, whose own overlay was on its way to the night, the fade goes on from there.
    const float splash = Fading::TakeLastAlpha();
    alpha = splash >= 0 ? splash : kDarkest;
}

void SceneFade::OnOverlay() {
    if (alpha <= 0) return;
    Color c = color;
    c.a = alpha;
    Overlay::setColor(c);
    Overlay::setDepth(-1001);  // in front of the splash's own overlay
    Overlay::DrawTexture(0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height()), texture.name);
    // Real time: a scene that opens paused still comes up.
    alpha = std::max(0.0f, alpha - kDarkest / kSeconds * Time::unscaledDeltaTime());
}

void SceneFade::describe(FieldVisitor& v) { v.field("alpha", alpha); }
