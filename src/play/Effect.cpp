/*
 * Puts effects on the board in two ways: markers hang on a jewel's "Render" child, one at a time,
 * while free copies stand at board positions and are destroyed after a set time. SpawnNumber also
 * keeps the score: it turns the running combo into points and counts its calls towards bonus
 * lightning. The combo is shared through EffectTimer and the score through MapLoader. A missing
 * template draws nothing, but sounds and scoring go on without it.
 */
#include "play/Effect.h"

#include "board/Editor.h"
#include "engine/Api.h"
#include "menus/Sound.h"
#include "play/EffectTimer.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace engine;

namespace {

const bool registered = (StaticFields::Register("Effect", &Effect::describeStatics), true);

// Free effects and score numbers sit in front of the board; markers on a jewel just in front of it.
constexpr float kFreeZ = -1.2f;

void removeAttachedFrom(GameObject* render) {
    // Gathered first, so destroying a child cannot disturb the loop over the child list.
    std::vector<GameObject*> old;
    for (auto& c : render->children()) old.push_back(c.get());
    for (GameObject* c : old) Object::Destroy(c);
}

// Replaces whatever the jewel's "Render" child carries by a copy of the template.
GameObject* attach(GameObject* jewel, GameObject* templ) {
    // Checked before the removal, so a missing template leaves the old marker in place.
    if (!jewel || !templ) return nullptr;
    GameObject* render = jewel->FindChild("Render");
    if (!render) return nullptr;
    removeAttachedFrom(render);
    return Object::Instantiate(templ, render);
}

GameObject* freeCopy(GameObject* templ, float x, float y, float lifetime) {
    if (!templ) return nullptr;
    GameObject* copy = Object::Instantiate(templ);
    copy->localPosition = {x, y, kFreeZ};
    Object::Destroy(copy, lifetime);
    return copy;
}

}  // namespace

// Three combo steps share one index, capped at 12: combo 7 gives 2, and 36 or more gives 12.
int Effect::comboIndex() {
    const int combo = EffectTimer::Combo;
    return combo < 39 ? combo / 3 : 12;
}

void Effect::SpawnNumber(Vec2 pos, GameObject* obj, const std::vector<Sprite>& s, float time) {
    EffectTimer::isResetCombo = false;
    // Without a template only the visible number is missing; points and counters still advance.
    GameObject* copy = obj ? Object::Instantiate(obj) : nullptr;
    const int k = comboIndex();
    // With combo 7 the index is 2, which adds 30 points here and 15 to the classic bar below.
    if (!Menu::IsLose && !Menu::IsWin) MapLoader::score += 10 + 10 * k;
    // The classic score bar fills whatever the outcome flags say.
    if (MapLoader::Mode == 0)
        if (Menu* menu = Menu::onTop()) menu->scoreinc(5 + 5 * k);
    if (copy) {
        GameObject* render = copy->FindChild("Render");
        SpriteDisplay* display = (render ? render : copy)->GetComponent<SpriteDisplay>();
        if (display && k < static_cast<int>(s.size())) display->sprite = s[k];
        copy->localPosition = {pos.x, pos.y, kFreeZ};
    }
    // Runs after the points are added, so the display is asked to update with the new score.
    if (GameObject* screen = Object::Find("Screen"))
        if (auto* loader = screen->GetComponent<MapLoader>()) loader->Scoreupdate();
    // Raised only after the index was used, so a number spawned at combo 0 earns the base 10
    // points.
    ++EffectTimer::Combo;
    ++bonusLighting;
    ++SetCount;
    // The two counters run independently: every 21st call lights a random point, every 30th adds a
    // lightning.
    if (bonusLighting == 21) {
        Editor::LightingRandomPoint();
        bonusLighting = 0;
    }
    if (SetCount == 30) {
        SetCount = 0;
        Editor::addLighting();
    }
    if (copy) Object::Destroy(copy, time);
}

// Here obj is the jewel and the prefab comes second; SpawnEnchan, SpawnType9 and SpawnClock take
// the template first.
void Effect::SpawnSet(GameObject* obj, GameObject* SetPref, int power) {
    GameObject* copy = attach(obj, SetPref);
    if (!copy) return;
    copy->localPosition = {0, 0, -1.2f};
    // Added to the rotation the copy already has, so the template's own angle still counts.
    copy->localRotation += power == 2 ? 110.0f : 20.0f;
}

void Effect::SpawnStarWin(GameObject* obj, GameObject* StarPref, bool isshow) {
    if (!StarPref) return;
    // The copy takes the flag from the template, so set it there first.
    if (GameObject* first = StarPref->GetChild(0))
        if (auto* an = first->GetComponent<Animator>()) an->SetEnabled(isshow);
    GameObject* copy = attach(obj, StarPref);
    if (!copy) return;
    copy->localPosition = {0, 0, -1.2f};
}

void Effect::SpawnEnchan(GameObject* obj, GameObject* parent) {
    GameObject* copy = attach(parent, obj);
    if (!copy) return;
    copy->localPosition = {0.13f, 0.13f, -1.1f};
    copy->localScale = {2, 2, 1};
}

void Effect::SpawnType9(GameObject* obj, GameObject* parent) {
    GameObject* copy = attach(parent, obj);
    if (!copy) return;
    copy->localPosition = {0, 0, -1.1f};
    copy->localScale = {1.44f, 1.44f, 1};
}

void Effect::SpawnClock(GameObject* obj, GameObject* parent, Vec3 q) {
    GameObject* copy = attach(parent, obj);
    if (!copy) return;
    copy->localRotation += q.z;  // only the turn about z shows on a flat board
    copy->localPosition = {0, 0, -1.1f};
    copy->localScale = {1, 1, 1};
}

void Effect::RemoveAttached(GameObject* obj) {
    if (GameObject* render = obj ? obj->FindChild("Render") : nullptr) removeAttachedFrom(render);
}

// The sound is requested before the copy, so it does not depend on a template being given.
void Effect::SpawnBoom(Vec2 pos, GameObject* obj, float time) {
    if (Sound* s = Sound::get()) s->boom();
    freeCopy(obj, pos.x, pos.y, time);
}

// Only y comes from the caller; the copy sits at x = 0, as ColumnLighting puts its own at y = 0.
void Effect::RowLighting(float y, GameObject* obj) {
    if (Sound* s = Sound::get()) s->elec();
    freeCopy(obj, 0, y, 0.4f);
}

void Effect::ColumnLighting(float x, GameObject* obj) {
    if (Sound* s = Sound::get()) s->elec();
    freeCopy(obj, x, 0, 0.4f);
}

void Effect::LightingPoint(Vec3 pos, GameObject* obj) {
    if (Sound* s = Sound::get()) s->bliz();
    freeCopy(obj, pos.x, pos.y, 0.5f);
}

void Effect::describeStatics(FieldVisitor& v) {
    v.field("bonusLighting", bonusLighting);
    v.field("SetCount", SetCount);
}
