// Jewel movement: falls into its cell, slides of a swap, the nudge of a refused swap and the
// star jewel's win test. Processing and destruction are in JewelProcess.cpp.
#include <cmath>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "play/Menu.h"

using namespace engine;

namespace {

constexpr float kFallSpeed = 10.0f;  // units per second
constexpr float kSlideSpeed = 8.0f;
constexpr float kTolerance = 0.15f;

float moveTowards(float from, float to, float step) {
    if (std::fabs(to - from) <= step) return to;
    return from + (to > from ? step : -step);
}

void callWin() {
    if (Menu* menu = Menu::onTop()) menu->Win();
}

}  // namespace

void Jewel::Awake() { collider_ = Ref<BoxCollider>(gameObject()->GetComponent<BoxCollider>()); }

void Jewel::Update() {
    if (baseY != -1) MoveToStart();
    // A slide whose last step landed exactly on its cell (a slow frame) still has to end.
    if (X != -1) MoveToX(X);
    if (Y != -1) MoveToY(Y);
}

void Jewel::MoveToStart() {
    Y = -1;
    isMove = true;
    // No hint while anything falls.
    Touch::supportTime = 3.0f;
    Touch::supportTimeRp = 1.5f;

    Vec3& p = gameObject()->localPosition;
    if (std::fabs(baseY - p.y) > kTolerance && baseY < p.y) {
        if (collider_) collider_->enabled = false;
        p.y -= kFallSpeed * Time::smoothDeltaTime();
        return;
    }
    p.y = baseY;
    baseY = -1;
    isMove = false;
    // A jewel whose destroy routine has begun keeps its destruction look, stays out of reach of the
    // pointer and makes no runs: it is already off the board.
    if (isDestroy) return;
    const int px = static_cast<int>(PosMap.x), py = static_cast<int>(PosMap.y);
    // A jewel held by a lock takes no part in runs until the lock breaks.
    if (BoardGrid<int>::inside(px, py) && !CellScript::followsLockRule(CellScript::map(px, py))) JewelProcessing();
    if (type == kStarJewel && WinChecker()) callWin();
    // Every landing shows itself, also a jewel's second landing in a cascade.
    replayState(103);
    if (collider_) collider_->enabled = true;
}

void Jewel::MoveToX(float t) {
    isMove = true;
    Vec3& p = gameObject()->localPosition;
    if (std::fabs(t - p.x) <= kTolerance) {
        p.x = t;
        X = -1;
        isMove = false;
        if (collider_ && !isDestroy) collider_->enabled = true;
        if (type == kStarJewel && WinChecker()) callWin();
        return;
    }
    if (collider_) collider_->enabled = false;
    p.x = moveTowards(p.x, t, kSlideSpeed * Time::smoothDeltaTime());
}

void Jewel::MoveToY(float t) {
    isMove = true;
    Vec3& p = gameObject()->localPosition;
    if (std::fabs(t - p.y) <= kTolerance) {
        p.y = t;
        Y = -1;
        isMove = false;
        if (collider_ && !isDestroy) collider_->enabled = true;
        if (type == kStarJewel && WinChecker()) callWin();
        return;
    }
    if (collider_) collider_->enabled = false;
    p.y = moveTowards(p.y, t, kSlideSpeed * Time::smoothDeltaTime());
}

int Jewel::PosChecker(int px, int py) {
    if (!BoardGrid<int>::inside(px, py)) return -1;
    const auto& map = CellScript::map;
    if (CellScript::followsLockRule(map(px, py))) return -1;
    int target = py;
    // Holes and occupied cells on the way are passed over; only a lock stops the way down.
    for (int i = py - 1; i >= 0; --i) {
        if (CellScript::followsLockRule(map(px, i))) break;
        if (!JewelSpawn::JewelList(px, i) && map(px, i) > kHole) target = i;
    }
    return target;
}

void Jewel::drop() {
    const int px = static_cast<int>(PosMap.x), py = static_cast<int>(PosMap.y);
    const int t = PosChecker(px, py);
    if (t == -1 || t == py) return;
    isMove = true;
    JewelSpawn::JewelList(px, py).reset();
    JewelSpawn::JewelList(px, t) = ObjRef(gameObject());
    baseY = static_cast<float>(t);
    PosMap = Vec2(static_cast<float>(px), static_cast<float>(t));
}

bool Jewel::atRest() const {
    const Vec3& p = gameObject()->localPosition;
    return !isMove && !isDestroy && baseY == -1 && p.x == PosMap.x && p.y == PosMap.y;
}

bool Jewel::WinChecker() {
    const int row = static_cast<int>(std::lround(gameObject()->localPosition.y));
    return row == Editor::MinCell(static_cast<int>(PosMap.x));
}

void Jewel::PlayMoveAnimation(Vec2 posmap2) { StartCoroutine(MoveAnimation(posmap2)); }

Routine Jewel::MoveAnimation(Vec2 p) {
    int state = 100;
    if (PosMap.x < p.x) state = 13;
    else if (p.x < PosMap.x) state = 12;
    else if (PosMap.y < p.y) state = 10;
    else if (p.y < PosMap.y) state = 11;
    setState(state);
    co_await wait(0.2f);
    setState(100);
}

GameObject* Jewel::render() const { return gameObject() ? gameObject()->FindChild("Render") : nullptr; }

void Jewel::setState(int state) {
    if (auto* r = render())
        if (auto* an = r->GetComponent<Animator>()) an->SetInteger("state", state);
}

void Jewel::replayState(int state) {
    if (auto* r = render())
        if (auto* an = r->GetComponent<Animator>()) {
            if (an->GetInteger("state") == state) an->restart();
            else an->SetInteger("state", state);
        }
}

void Jewel::describe(FieldVisitor& v) {
    v.field("PosMap", PosMap);
    v.field("type", type);
    v.field("PowerUp", PowerUp);
    v.field("X", X);
    v.field("Y", Y);
    v.field("baseY", baseY);
    v.field("isMove", isMove);
    v.field("isDestroy", isDestroy);
    v.field("listX", listX);
    v.field("listY", listY);
    v.field("x", x);
    v.field("y", y);
    v.field("isSound", isSound);
    v.field("droptime", droptime);
    v.field("BonusTime", BonusTime);
    v.refs("effect", effect);
    v.ref("Number", Number);
    v.ref("collider", collider_);
    if (!v.refsOnly()) {
        int renderState = -1;
        if (auto* r = render())
            if (auto* an = r->GetComponent<Animator>()) renderState = an->GetInteger("state");
        v.field("renderState", renderState);
    }
}
