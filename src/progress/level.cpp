#include "progress/level.h"

#include <algorithm>
#include <string>

#include "engine/Api.h"

using namespace engine;

void level::Start() {
    GameObject* self = gameObject();
    TextLabel* number = self->childCount() > 1 ? self->GetChild(1)->GetComponent<TextLabel>() : nullptr;
    const int L = map.Level;
    lvshow = L <= 99 ? L : L <= 198 ? L - 99 : L - 198;
    if (number) number->text = std::to_string(lvshow);
    if (GameObject* tap = lockedTap.get()) tap->SetActive(!map.UnLocked);
    if (map.UnLocked) {
        // A star count outside 0-3 (hand-edited progress) shows the nearest rating.
        const int stars = std::clamp(map.Stars, 0, 3);
        if (auto* s = star.get(); s && stars < static_cast<int>(starSprite.size()))
            if (auto* display = s->GetComponent<SpriteDisplay>()) display->sprite = starSprite[stars];
    } else {
        // Locked: the padlock look with the number dimmed, so a page of locked levels still reads
        // as numbered places. The button itself cannot be tapped; `lockedTap` answers instead.
        if (auto* display = self->GetComponent<SpriteDisplay>(); display && mapsprite.size() > 1)
            display->sprite = mapsprite[1];
        if (auto* s = star.get()) s->SetActive(false);
        if (auto* collider = self->GetComponent<BoxCollider>()) collider->enabled = false;
        if (number) number->color = lockedNumber;
    }
}

void level::describe(FieldVisitor& v) {
    describePlayer(v, "map", map);
    v.ref("star", star);
    v.field("lvshow", lvshow);
    v.ref("lockedTap", lockedTap);
}
