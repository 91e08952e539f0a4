/*
 * Looks up the Animator once at start; state requests without one are ignored.
 */
#include "menus/Render.h"

#include "engine/Api.h"

using namespace engine;

void Render::Start() { Anim = Ref<Animator>(gameObject()->GetComponent<Animator>()); }

void Render::defautanimationstate(int state) {
    if (Animator* a = Anim.get()) a->SetInteger("state", state);
}
