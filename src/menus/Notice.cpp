#include "menus/Notice.h"

#include "engine/Api.h"

using namespace engine;

void Notice::Awake() {
    current = this;
    if (GameObject* p = plate.get()) p->SetActive(false);
}

void Notice::Update() {
    if (OS::TakeFailedOpens() > 0) Show(StorePageFailed());
}

void Notice::Show(const std::string& text) {
    Notice* n = current.get();
    if (!n) return;
    if (auto* l = n->line.get()) l->text = text;
    if (GameObject* p = n->plate.get()) {
        // Shown again while up: its fade starts again from the beginning.
        p->SetActive(false);
        p->SetActive(true);
        if (auto* fade = p->GetComponent<Animator>()) {
            fade->SetEnabled(false);
            fade->SetEnabled(true);
        }
    }
    n->StartCoroutine(n->hideLater(++n->shown_));
}

Routine Notice::hideLater(int which) {
    co_await wait(kSeconds);
    if (which != shown_) co_return;
    if (GameObject* p = plate.get()) p->SetActive(false);
}

void Notice::describe(FieldVisitor& v) {
    v.ref("plate", plate);
    v.ref("line", line);
}
