/*
 * Hit-tests the pointer, swaps button sprites and changes scenes for the screens derived from it.
 * A derived screen calls PressAndRelease from its Update; the shared template then calls back into
 * TouchChecker, holdeffect, ButtonAction and unSelect, keeping the hold in isHold, isSelect and
 * _name.
 */
#include "play/ScreenButtons.h"

#include <algorithm>

#include "engine/Api.h"
#include "play/MapLoader.h"
#include "play/PressAndRelease.h"
#include "progress/WorldData.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

GameObject* ScreenButtons::TouchChecker(Vec3 mouseposition) {
    Vec3 world = Camera::ScreenToWorldPoint(mouseposition);
    return Physics2D::OverlapPoint(Vec2(world.x, world.y));
}

// Indices out of range are ignored, so unSelect can run over three buttons on a screen that has
// fewer.
void ScreenButtons::showSprite(int render, int sprite) {
    if (render < 0 || render >= static_cast<int>(Button.size())) return;
    if (sprite < 0 || sprite >= static_cast<int>(ButtonSprite.size())) return;
    if (GameObject* b = Button[render].get())
        if (auto* display = b->GetComponent<SpriteDisplay>()) display->sprite = ButtonSprite[sprite];
}

Routine ScreenButtons::waittodo(int render, int sprite, int sprite1) {
    showSprite(render, sprite);
    co_await wait(0.15f);
    showSprite(render, sprite1);
}

int ScreenButtons::buttonIndex(const std::string& name) const {
    for (int i = 0; i < static_cast<int>(Button.size()); ++i)
        if (GameObject* b = Button[i].get(); b && b->name == name) return i;
    return -1;
}

void ScreenButtons::holdeffect(const std::string& nameobj) {
    if (int i = buttonIndex(nameobj); i >= 0) showSprite(i, 2 * i + 1);
}

void ScreenButtons::unSelect() {
    for (int i = 0; i < 3; ++i) showSprite(i, 2 * i);
}

// The leading :: picks the free template; the plain name would find this member, which takes no
// argument.
void ScreenButtons::PressAndRelease() { ::PressAndRelease(*this); }

bool ScreenButtons::BackKeyToMenu() {
    if (!Input::backPressed()) return false;
    ButtonAction("menu");
    return true;
}

void ScreenButtons::MenuReturn() {
    if (MapLoader::Mode != 1) {
        SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
        return;
    }
    // Level 99 gives world 0, level 100 gives world 1. The clamp keeps the index within 0 to 2.
    WorldData::world = std::clamp((MapLoader::MapPlayer.Level - 1) / 99, 0, 2);
    SceneManager::LoadScene(GlobalConsts::SCENE_MAP_SELECT);
}

void ScreenButtons::AdvertisementFirst(const std::string& scene) {
    // The scene name is captured by value because the callback may run after the caller's string
    // is gone.
    Advertising::ShowFullScreen([scene] { SceneManager::LoadScene(scene); });
}

void ScreenButtons::describe(FieldVisitor& v) {
    v.refs("Button", Button);
    v.field("isHold", isHold);
    v.field("isSelect", isSelect);
    v.field("_name", _name);
}
