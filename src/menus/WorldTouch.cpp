/*
 * Start restores the stored page, and PageTouch then turns swipes into slideTo and taps into
 * ClickProcess. slideTo only sets a target: WorldMove moves the strip frame by frame and changes
 * WorldIndex on arrival, while the indicators and title change as the slide begins. A tap on a
 * world records the choice in WorldData before loading the level scene, whose Start reads it.
 */
#include "menus/WorldTouch.h"

#include <algorithm>

#include "engine/Api.h"
#include "menus/Notice.h"
#include "menus/SelectMapTouch.h"
#include "menus/WorldMove.h"
#include "progress/WorldData.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("WorldTouch", &WorldTouch::describeStatics), true);
}  // namespace

void WorldTouch::Start() {
    // A stored page outside the strip (a hand-edited store) opens the nearest page instead.
    WorldIndex = std::clamp(Settings::GetInt("WORLD", 0), 0, kLast);
    // Strip, indicators and title are set apart from each other, so both calls are needed to agree
    // with WorldIndex.
    worldsetposistion(WorldIndex);
    ButtonBotSetting(WorldIndex);
}

void WorldTouch::slideTo(int page) {
    // Page 2 gives the target -10. On arrival WorldMove steps WorldIndex by one in the direction
    // of travel, whatever the target was, so `page` has to be a neighbour of the page shown.
    if (GameObject* strip = worldparent.get())
        if (auto* mover = strip->GetComponent<WorldMove>()) mover->X = -5 * page;
    Settings::SetInt("WORLD", page);
}

const char* WorldTouch::backScene() const { return GlobalConsts::SCENE_HOME; }

void WorldTouch::ClickProcess(GameObject* obj) {
    // The name decides, not the page shown: a world tapped while the strip slides opens that world.
    static const char* const kWorlds[] = {"World1", "World2", "World3"};
    for (int w = 0; w < 3; ++w)
        if (obj->name == kWorlds[w]) {
            // "World2" stores 1 here and 2 in SelectMapTouch::world, the same value that
            // SelectMapTouch::Start derives again.
            WorldData::world = w;
            SelectMapTouch::world = w + 1;
            SceneManager::LoadScene(GlobalConsts::SCENE_MAP_SELECT);
            return;
        }
    if (obj->name == "back") StartCoroutine(waitback(obj));
    // A locked world's cover: the world opens when the last level of the one before it is won.
    if (obj->name == "cover" && obj->parent())
        for (int w = 1; w < 3; ++w)
            if (obj->parent()->name == kWorlds[w] && w - 1 < static_cast<int>(titlename.size()))
                AnswerLocked(obj->parent(), Notice::LockedWorld(titlename[w - 1]));
}

void WorldTouch::ButtonBotSetting(int index) {
    // The base call repaints the indicator row; without it only the title would follow the page.
    PageTouch::ButtonBotSetting(index);
    GameObject* t = title.get();
    // Negative indexes stop here because the checks below test only the upper end.
    if (!t || index < 0) return;
    // Sprite and name are each checked against their own list, so a list that is too short leaves
    // the previous title part showing.
    if (auto* display = t->GetComponent<SpriteDisplay>(); display && index < static_cast<int>(titlesprite.size()))
        display->sprite = titlesprite[index];
    if (GameObject* name = t->FindChild("name"))
        if (auto* text = name->GetComponent<TextLabel>(); text && index < static_cast<int>(titlename.size()))
            text->text = titlename[index];
}

void WorldTouch::worldsetposistion(int index) {
    // The step of 5 must match slideTo, or the first slide would start from a place that belongs
    // to no page.
    if (GameObject* strip = worldparent.get()) strip->localPosition = {-5.0f * static_cast<float>(index), -0.8f, 0};
}

// `obj` is used only before the wait, so no ObjRef is needed to carry it across.
Routine WorldTouch::waitback(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    co_await wait(0.15f);
    SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
}

void WorldTouch::describe(FieldVisitor& v) {
    // Keeps the swipe state of the base in the description, which this override would otherwise
    // drop.
    PageTouch::describe(v);
    v.ref("title", title);
}

void WorldTouch::describeStatics(FieldVisitor& v) { v.field("WorldIndex", WorldIndex); }
