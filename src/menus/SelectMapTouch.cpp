/*
 * Start restores the stored page of the chosen world, so WorldData::world has to be set before
 * this scene starts. From then on PageTouch reads the pointer: a swipe ends in slideTo, which
 * gives the strip's mover a target, and a tap ends in ClickProcess. That picks by object name
 * between coroutines that wait briefly before changing scene, and the answer to a locked level.
 */
#include "menus/SelectMapTouch.h"

#include <algorithm>

#include "engine/Api.h"
#include "menus/GroupMove.h"
#include "menus/Notice.h"
#include "play/MapLoader.h"
#include "play/ScreenButtons.h"
#include "progress/WorldData.h"
#include "progress/level.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("SelectMapTouch", &SelectMapTouch::describeStatics), true);

constexpr float kPageStep = 5.5f;
}  // namespace

std::string SelectMapTouch::PageKey(int w) { return "WORLD" + std::to_string(w) + "GROUPMAP"; }

void SelectMapTouch::Start() {
    // WorldData::world counts from 0 and the stored keys from 1: world 0 reads "WORLD1GROUPMAP".
    world = WorldData::world + 1;
    // A stored 7 opens page 4, a stored -1 page 0.
    GroupIndex = std::clamp(Settings::GetInt(PageKey(world), 0), 0, kLast);
    worldsetposistion(GroupIndex);
    ButtonBotSetting(GroupIndex);
}

void SelectMapTouch::slideTo(int page) {
    // Page 2 gives the target -11. GroupIndex is left alone here, since swipes still measure from
    // the page being left.
    if (GameObject* strip = worldparent.get())
        if (auto* mover = strip->GetComponent<GroupMove>()) mover->X = -kPageStep * static_cast<float>(page);
    // Stored as the slide begins, so leaving the scene midway still reopens at the new page.
    Settings::SetInt(PageKey(world), page);
}

const char* SelectMapTouch::backScene() const { return GlobalConsts::SCENE_WORD_SELECT; }

void SelectMapTouch::ClickProcess(GameObject* obj) {
    // Here "level1" may stand anywhere in the name, so "level12" matches too; "locked" below must
    // be the whole name.
    if (obj->name.find("level1") != std::string::npos) StartCoroutine(waitToloadlevel(obj));
    else if (obj->name.find("btn_back") != std::string::npos) StartCoroutine(waitback(obj));
    else if (obj->name == "locked") answerLockedLevel(obj->parent());
}

void SelectMapTouch::answerLockedLevel(GameObject* button) {
    // A locked level opens when the one before it is won; the first of a world opens with the
    // world, which a player can only reach open.
    const level* record = button ? button->GetComponent<level>() : nullptr;
    if (!record) return;
    // Level 13 names level 12; the lower bound keeps level 1 from naming level 0.
    AnswerLocked(button, Notice::LockedLevel(std::max(record->lvshow - 1, 1)));
}

// Jumps without the mover, so x must use the same step as slideTo.
void SelectMapTouch::worldsetposistion(int index) {
    if (GameObject* strip = worldparent.get())
        strip->localPosition = {-kPageStep * static_cast<float>(index), 0.09f, -1};
}

Routine SelectMapTouch::waitback(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    co_await wait(0.2f);
    SceneManager::LoadScene(GlobalConsts::SCENE_WORD_SELECT);
}

Routine SelectMapTouch::waitToloadlevel(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    // Held across the wait in place of the raw pointer, which could not tell that its object had
    // gone.
    ObjRef button(obj);
    co_await wait(0.15f);
    // The button may have gone meanwhile (the back key left the scene); then nothing is started.
    GameObject* b = button.get();
    auto* record = b ? b->GetComponent<level>() : nullptr;
    if (!record) co_return;
    // Both are set before the play scene is asked for, so they are in place when it loads.
    MapLoader::MapPlayer = record->map;
    MapLoader::Mode = 1;
    ScreenButtons::AdvertisementFirst(GlobalConsts::SCENE_PLAY);
}

void SelectMapTouch::describeStatics(FieldVisitor& v) {
    v.field("GroupIndex", GroupIndex);
    v.field("world", world);
}
