#include "board/Cell.h"

#include <cmath>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"

using namespace engine;

void Cell::Start() {
    GameObject* self = gameObject();
    x = static_cast<int>(std::lround(self->localPosition.x));
    y = static_cast<int>(std::lround(self->localPosition.y));

    // A lock (units digit 4) or ice (units digit 5) sits over the cell as its first child.
    if (Type < kFirstEffectCode) return;
    const int index = Type % 10 - kLockDigit;
    if (index < 0 || index >= static_cast<int>(CellEffect.size()) || !CellEffect[index]) return;
    GameObject* effect = Object::Instantiate(CellEffect[index].get(), self);
    effect->localPosition = {0, 0, -1.2f};
    if (index == kIceDigit - kLockDigit) effect->localScale = {0.4f, 0.41f, 1};
    effect_ = ObjRef(effect);
    if (index == 0) showHeldCells(effect);
}

void Cell::showHeldCells(GameObject* lock) {
    // The cells below a lock stay empty until it breaks: its "hold" child, copied once for each of
    // them, hangs the lock's chain down over them. The chain goes with the lock.
    GameObject* hold = lock->FindChild("hold");
    if (!hold || !BoardGrid<int>::inside(x, y)) return;
    const float step = 1.0f / (gameObject()->localScale.y * lock->localScale.y);
    for (int below = y - 1; below >= 0; --below) {
        const int code = CellScript::map(x, below);
        if (CellScript::followsLockRule(code)) break;
        if (code <= kHole) continue;
        GameObject* link = Object::Instantiate(hold, lock);
        link->localPosition = {0, (static_cast<float>(below - y) + 0.25f) * step, hold->localPosition.z};
        link->SetActive(true);
    }
}

void Cell::playAnimation() {
    GameObject* self = gameObject();
    // The selection marker sits on the cell as a child; a hit takes it away, and leaves the lock
    // or ice, which only an effect break removes.
    for (int i = 0; i < self->childCount(); ++i)
        if (GameObject* child = self->GetChild(i); child != effect_.get()) {
            Object::Destroy(child);
            break;
        }
    if (MapLoader::Mode != 1) return;

    if (Type < 0) Type = 0;
    if (Type > 0) {
        const char* clip = Type == 3 ? "redtoblue" : Type == 2 ? "bluetogray" : Type == 1 ? "graytotranf" : nullptr;
        if (clip)
            if (auto* player = self->GetComponent<ClipPlayer>()) player->Play(clip);
        --Type;
        if (Type > 0) return;
    }

    if (isEmpty) return;
    isEmpty = true;
    --MapLoader::CellNotEmpty;
    if (MapLoader::CellNotEmpty <= 0 && !MapLoader::Starwin) {
        // The last cell: the star jewel comes after the next drop pass.
        MapLoader::Starwin = true;
        Process::showstar = true;
    }
}

void Cell::RemoveCellEffect() {
    // What breaks is what the board map says the cell carries: layer hits lower Type on a lock or
    // ice cell too (15 becomes 14), so Type alone no longer tells a lock from ice.
    const bool onBoard = BoardGrid<int>::inside(x, y);
    const int code = onBoard ? CellScript::map(x, y) : Type;
    if (code < kFirstEffectCode) return;
    const int t = code / 10;
    Type = t;

    // The freed jewel may make a run now.
    if (onBoard) {
        CellScript::map(x, y) = t;
        if (Jewel* jewel = JewelSpawn::jewelAt(x, y)) jewel->JewelProcessing();
    }

    if (GameObject* effect = effect_.get()) {
        if (auto* anim = effect->GetComponent<Animator>()) anim->SetEnabled(true);
        Object::Destroy(effect, 0.5f);
    }

    if (Sound* sound = Sound::get()) {
        if (CellScript::followsLockRule(code)) sound->lockcash();
        else sound->icecash();
    }
}

void Cell::describe(FieldVisitor& v) {
    v.field("Type", Type);
    v.field("x", x);
    v.field("y", y);
    v.field("isEmpty", isEmpty);
    v.refs("CellEffect", CellEffect);
}
