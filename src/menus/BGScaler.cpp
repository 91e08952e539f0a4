#include "menus/BGScaler.h"

#include "engine/Api.h"

using namespace engine;

void BGScaler::Start() {
    GameObject* self = gameObject();
    auto* display = self->GetComponent<SpriteDisplay>();
    if (!display) return;
    // The size as drawn now: the result covers the view exactly when the scale was 1 before.
    const Vec2 drawn = display->drawnSize();
    if (!(drawn.x > 0 && drawn.y > 0)) return;
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float V = 2 * Camera::orthographicSize();
    self->localScale = {V * W / H / drawn.x, V / drawn.y, self->localScale.z};
}
