/*
 * Steers an object towards a target on two independent axes and ends after a fixed time. Start
 * launches Arrive, which waits while Update re-reads the target's world position each frame and
 * steps towards it. When the waits end, Arrive switches on the Animator and destroys this object,
 * wherever it has got to.
 */
#include "play/StarMove.h"

#include <cmath>

#include "engine/Api.h"
#include "play/MapLoader.h"

using namespace engine;

void StarMove::Start() { StartCoroutine(Arrive()); }

void StarMove::Update() {
    // The flying star has no parent, so its local position is its world position.
    if (GameObject* target = MapLoader::starwin.get()) {
        const Vec3 w = target->worldPosition();
        X = w.x;
        Y = w.y;
    }
    if (X != -1 && X != gameObject()->localPosition.x) MoveToX(X);
    if (Y != -1 && Y != gameObject()->localPosition.y) MoveToY(Y);
}

// At 60 frames per second a step is 6 / 60 = 0.1; within 0.15 the position snaps and X becomes -1,
// which Update skips.
void StarMove::MoveToX(float x) {
    float& lx = gameObject()->localPosition.x;
    if (std::fabs(x - lx) <= 0.15f) {
        lx = x;
        X = -1;
    } else {
        lx += (x > lx ? 6.0f : -6.0f) * Time::smoothDeltaTime();
    }
}

void StarMove::MoveToY(float y) {
    float& ly = gameObject()->localPosition.y;
    if (std::fabs(y - ly) <= 0.15f) {
        ly = y;
        Y = -1;
    } else {
        ly += (y > ly ? 8.0f : -8.0f) * Time::smoothDeltaTime();
    }
}

Routine StarMove::Arrive() {
    // The two waits add up to 2.24 seconds.
    co_await wait(0.74f);
    co_await wait(1.5f);
    if (GameObject* visual = Object::Find("StarWin(Clone)"))
        if (auto* an = visual->GetComponentInChildren<Animator>()) an->SetEnabled(true);
    Object::Destroy(gameObject());
}

void StarMove::describe(FieldVisitor& v) {
    v.field("X", X);
    v.field("Y", Y);
}
