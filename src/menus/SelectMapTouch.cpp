#include "menus/SelectMapTouch.h"

#include <algorithm>
#include <cmath>

#include "engine/Api.h"
#include "menus/GroupMove.h"
#include "play/MapLoader.h"
#include "play/ScreenButtons.h"
#include "progress/WorldData.h"
#include "progress/level.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("SelectMapTouch", &SelectMapTouch::describeStatics), true);

constexpr float kSwipePixels = 20;
constexpr float kPageStep = 5.5f;
}  // namespace

std::string SelectMapTouch::PageKey(int w) { return "WORLD" + std::to_string(w) + "GROUPMAP"; }

void SelectMapTouch::Start() {
    world = WorldData::world + 1;
    GroupIndex = std::clamp(Settings::GetInt(PageKey(world), 0), 0, kLast);
    worldsetposistion(GroupIndex);
    ButtonBotSetting(GroupIndex);
}

void SelectMapTouch::Update() { TouchProcess(); }

void SelectMapTouch::TouchProcess() {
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
        StartCoroutine(refreshPreMousePosition());
        const float dx = Input::pointerPosition().x - previuosPosition.x;
        if (std::fabs(dx) > kSwipePixels) {
            isMove = true;
            int page = -1;
            if (dx < 0 && GroupIndex <= kLast - 1) page = GroupIndex + 1;
            else if (dx > 0 && GroupIndex >= 1) page = GroupIndex - 1;
            if (page >= 0) {
                if (GameObject* strip = worldparent.get())
                    if (auto* mover = strip->GetComponent<GroupMove>())
                        mover->X = -kPageStep * static_cast<float>(page);
                ButtonBotSetting(page);
                Settings::SetInt(PageKey(world), page);
            }
        }
    }
    if (Input::backPressed()) SceneManager::LoadScene(GlobalConsts::SCENE_WORD_SELECT);
}

GameObject* SelectMapTouch::TouchChecker(Vec3 p) {
    Vec3 w = Camera::ScreenToWorldPoint(p);
    return Physics2D::OverlapPoint(Vec2(w.x, w.y));
}

void SelectMapTouch::ClickProcess(GameObject* obj) {
    if (obj->name.find("level1") != std::string::npos) StartCoroutine(waitToloadlevel(obj));
    else if (obj->name.find("btn_back") != std::string::npos) StartCoroutine(waitback(obj));
}

void SelectMapTouch::ButtonBotSetting(int index) {
    for (auto& dot : botButton)
        if (GameObject* d = dot.get())
            if (auto* display = d->GetComponent<SpriteDisplay>(); display && !botButtonSprite.empty())
                display->sprite = botButtonSprite[0];
    if (index >= 0 && index < static_cast<int>(botButton.size()) && botButtonSprite.size() > 1)
        if (GameObject* d = botButton[index].get())
            if (auto* display = d->GetComponent<SpriteDisplay>()) display->sprite = botButtonSprite[1];
}

void SelectMapTouch::worldsetposistion(int index) {
    if (GameObject* strip = worldparent.get())
        strip->localPosition = {-kPageStep * static_cast<float>(index), 0.09f, -1};
}

Routine SelectMapTouch::refreshPreMousePosition() {
    // Where the pointer is now becomes the reference 0.4 s later: one routine a held frame, so the
    // reference is where the pointer was 0.4 s ago.
    const Vec3 now = Input::pointerPosition();
    co_await wait(0.4f);
    previuosPosition = now;
}

Routine SelectMapTouch::waitback(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    co_await wait(0.2f);
    SceneManager::LoadScene(GlobalConsts::SCENE_WORD_SELECT);
}

Routine SelectMapTouch::waitToloadlevel(GameObject* obj) {
    if (auto* press = obj->GetComponent<Animator>()) press->SetEnabled(true);
    ObjRef button(obj);
    co_await wait(0.15f);
    // The button may have gone meanwhile (the back key left the scene); then nothing is started.
    GameObject* b = button.get();
    auto* record = b ? b->GetComponent<level>() : nullptr;
    if (!record) co_return;
    MapLoader::MapPlayer = record->map;
    MapLoader::Mode = 1;
    ScreenButtons::AdvertisementFirst(GlobalConsts::SCENE_PLAY);
}

void SelectMapTouch::describe(FieldVisitor& v) {
    v.field("isHold", isHold);
    v.field("previuosPosition", previuosPosition);
    v.field("isMove", isMove);
    v.ref("worldparent", worldparent);
    v.refs("botButton", botButton);
}

void SelectMapTouch::describeStatics(FieldVisitor& v) {
    v.field("GroupIndex", GroupIndex);
    v.field("world", world);
}
