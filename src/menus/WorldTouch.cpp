#include "menus/WorldTouch.h"

#include <algorithm>
#include <cmath>

#include "engine/Api.h"
#include "menus/SelectMapTouch.h"
#include "menus/WorldMove.h"
#include "progress/WorldData.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("WorldTouch", &WorldTouch::describeStatics), true);

// A pointer that has moved further than this from the reference position is a swipe.
constexpr float kSwipePixels = 20;
}  // namespace

void WorldTouch::Start() {
    // A stored page outside the strip (a hand-edited store) opens the nearest page instead.
    WorldIndex = std::clamp(Settings::GetInt("WORLD", 0), 0, kLast);
    worldsetposistion(WorldIndex);
    ButtonBotSetting(WorldIndex);
}

void WorldTouch::Update() { TouchProcess(); }

void WorldTouch::TouchProcess() {
    if (Input::pointerDown()) {
        isHold = true;
        isMove = false;
        previuosPosition = Input::pointerPosition();
    } else if (Input::pointerUp()) {
        isHold = false;
        if (!isMove)
            if (GameObject* hit = TouchChecker(Input::pointerPosition())) ClickProcess(hit);
    }
    if (isHold) {
        // The reference trails the pointer by 0.4 s, so only a quick movement pages.
        StartCoroutine(refreshPreMousePosition());
        const float dx = Input::pointerPosition().x - previuosPosition.x;
        if (std::fabs(dx) > kSwipePixels) {
            isMove = true;
            int page = -1;
            if (dx < 0 && WorldIndex <= kLast - 1) page = WorldIndex + 1;
            else if (dx > 0 && WorldIndex >= 1) page = WorldIndex - 1;
            if (page >= 0) {
                if (GameObject* strip = worldparent.get())
                    if (auto* mover = strip->GetComponent<WorldMove>()) mover->X = -5 * page;
                ButtonBotSetting(page);
                Settings::SetInt("WORLD", page);
            }
        }
    }
    if (Input::backPressed()) SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
}

GameObject* WorldTouch::TouchChecker(Vec3 p) {
    Vec3 world = Camera::ScreenToWorldPoint(p);
    return Physics2D::OverlapPoint(Vec2(world.x, world.y));
}

void WorldTouch::ClickProcess(GameObject* obj) {
    // The name decides, not the page shown: a world tapped while the strip slides opens that world.
    static const char* const kWorlds[] = {"World1", "World2", "World3"};
    for (int w = 0; w < 3; ++w)
        if (obj->name == kWorlds[w]) {
            WorldData::world = w;
            SelectMapTouch::world = w + 1;
            SceneManager::LoadScene(GlobalConsts::SCENE_MAP_SELECT);
            return;
        }
    if (obj->name == "back") StartCoroutine(waitback(obj));
}

void WorldTouch::ButtonBotSetting(int index) {
    for (auto& dot : botButton)
        if (GameObject* d = dot.get())
            if (auto* display = d->GetComponent<SpriteDisplay>(); display && !botButtonSprite.empty())
                display->sprite = botButtonSprite[0];
    if (index >= 0 && index < static_cast<int>(botButton.size()) && botButtonSprite.size() > 1)
        if (GameObject* d = botButton[index].get())
            if (auto* display = d->GetComponent<SpriteDisplay>()) display->sprite = botButtonSprite[1];
    if (GameObject* t = title.get()) {
        if (auto* display = t->GetComponent<SpriteDisplay>(); display && index >= 0 &&
                                                               index < static_cast<int>(titlesprite.size()))
            display->sprite = titlesprite[index];
        if (GameObject* name = t->FindChild("name"))
            if (auto* text = name->GetComponent<TextLabel>(); text && index >= 0 &&
                                                              index < static_cast<int>(titlename.size()))
                text->text = titlename[index];
    }
}

void WorldTouch::worldsetposistion(int index) {
    if (GameObject* strip = worldparent.get()) strip->localPosition = {-5.0f * static_cast<float>(index), -0.8f, 0};
}

Routine WorldTouch::refreshPreMousePosition() {
    // Where the pointer is now becomes the reference 0.4 s later: one routine a held frame, so the
    // reference is where the pointer was 0.4 s ago.
    const Vec3 now = Input::pointerPosition();
    co_await wait(0.4f);
    previuosPosition = now;
}

Routine WorldTouch::waitback(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    co_await wait(0.15f);
    SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
}

void WorldTouch::describe(FieldVisitor& v) {
    v.field("isHold", isHold);
    v.field("previuosPosition", previuosPosition);
    v.field("isMove", isMove);
    v.ref("worldparent", worldparent);
    v.refs("botButton", botButton);
    v.ref("title", title);
}

void WorldTouch::describeStatics(FieldVisitor& v) { v.field("WorldIndex", WorldIndex); }
