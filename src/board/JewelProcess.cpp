// Jewel processing and destruction: the runs through a jewel, special jewels, and the destroy
// routine with the powers it sets off. Movement and falls are in Jewel.cpp.
#include "board/BoardCodes.h"
#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelController.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "menus/Sound.h"
#include "play/Effect.h"
#include "play/Menu.h"

using namespace engine;

namespace {

Jewel* jewelAt(const Vec2& p) { return JewelSpawn::jewelAt(static_cast<int>(p.x), static_cast<int>(p.y)); }

void layerHit(const Vec2& p) {
    if (Cell* c = CellScript::cellAt(static_cast<int>(p.x), static_cast<int>(p.y))) c->playAnimation();
}

}  // namespace

void Jewel::JewelProcessing() { StartCoroutine(JewelProcess()); }

Routine Jewel::JewelProcess() {
    co_await next_frame();
    x = static_cast<int>(PosMap.x);
    y = static_cast<int>(PosMap.y);
    listX = JewelController::RowChecker(type, y, x);
    listY = JewelController::ColumnChecker(type, x, y);
    const std::size_t n = listX.size() + listY.size();
    const Vec2 self(static_cast<float>(x), static_cast<float>(y));

    if (n == 3) {
        CallDestroy({-1, -1});
    } else if (n == 4) {
        const Vec2 p = Editor::powerUp1(listX, listY);
        const bool hadPower = PowerUp != kNoPower;
        CallDestroy(p);
        // Completing a run of four on a jewel that already carries a power sets that power off.
        if (p == self && hadPower) Destroying();
    } else if (n >= 5) {
        const Vec2 p = Editor::PowerUpType(listX, listY);
        if (p == self) {
            CallDestroy(p);
            if (GameObject* r = render())
                if (auto* sd = r->GetComponent<SpriteDisplay>()) sd->enabled = false;
            PowerUp = kColourBomb;
            type = kColourBomb;
            Effect::SpawnType9(effectTemplate(1), gameObject());
            Editor::LightingRandomPoint();
        } else {
            Destroying();
        }
    }
}

void Jewel::CallDestroy(Vec2 UnDestroyPosition) {
    std::vector<Vec2> L = listX;
    L.emplace_back(static_cast<float>(x), static_cast<float>(y));
    L.insert(L.end(), listY.begin(), listY.end());
    for (std::size_t i = 0; i < L.size(); ++i) {
        const Vec2& e = L[i];
        Jewel* g = jewelAt(e);
        if (e == UnDestroyPosition) {
            if (g && !g->isDestroy && g->type == type) g->DoPowerUp(kBombPower);
            continue;
        }
        if (i == 0 && g && g->PowerUp == kNoPower) g->isSound = true;
        // A jewel that is itself the crossing of two runs is left for its own processing.
        if (g && !g->isDestroy && g->type == type && (g->listX.empty() || g->listY.empty())) g->Destroying();
    }
}

void Jewel::DoPowerUp(int pow) {
    if (pow != kBombPower || PowerUp != kNoPower) return;
    PowerUp = kBombPower;
    Effect::SpawnEnchan(effectTemplate(0), gameObject());
    Editor::LightingRandomPoint();
    layerHit(PosMap);
}

void Jewel::Destroying() { StartCoroutine(destroy()); }

Routine Jewel::destroy() {
    Touch::supportTime = 3;
    Touch::supportTimeRp = 1.5f;
    if (type == kStarJewel) {  // the star jewel cannot be destroyed
        co_await next_frame();
        co_return;
    }
    if (auto* box = gameObject()->GetComponent<BoxCollider>()) box->enabled = false;
    Process::DropTimer = droptime;
    {
        const int px = static_cast<int>(PosMap.x), py = static_cast<int>(PosMap.y);
        // Only this jewel's own entry is emptied: a second start after a drop pass has refilled the
        // cell must not take the newcomer off the board.
        if (BoardGrid<int>::inside(px, py) && JewelSpawn::JewelList(px, py).get() == gameObject())
            JewelSpawn::JewelList(px, py).reset();
    }
    isDestroy = true;
    layerHit(PosMap);
    co_await wait(0.2f);

    setState(type);
    Editor::cellprocess(static_cast<int>(PosMap.x), static_cast<int>(PosMap.y));
    const Vec3 world = gameObject()->worldPosition();
    // A power's marker leaves as the power goes off, so it is not drawn over its own effect; a colour
    // bomb's look is the jewel itself and stays for its break.
    if (PowerUp >= kBombPower && PowerUp <= kClockPower) Effect::RemoveAttached(gameObject());
    switch (PowerUp) {
        case kBombPower:
            Effect::SpawnBoom(world.xy(), effectTemplate(2), 0.5f);
            Editor::DestroyAround(PosMap);
            break;
        case kRowLightning:
            Effect::RowLighting(world.y, effectTemplate(3));
            Editor::RowLighting(PosMap);
            break;
        case kColumnLightning:
            Effect::ColumnLighting(world.x, effectTemplate(4));
            Editor::ColumnLighting(PosMap);
            break;
        case kClockPower:
            if (Menu* menu = Menu::onTop()) menu->timeinc(BonusTime);
            break;
        default:  // none; a colour bomb acts only when swapped
            break;
    }
    Effect::SpawnNumber(world.xy(), Number.get(), NumberSprite, 0.5f);
    if (isSound)
        if (Sound* s = Sound::get()) s->jewelclr();
    Object::Destroy(gameObject(), 0.5f);
}
