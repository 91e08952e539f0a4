#include "menus/PageTouch.h"

#include <cmath>

#include "engine/Api.h"
#include "menus/Notice.h"
#include "menus/Sound.h"

using namespace engine;

namespace {
// A pointer that has moved further than this from the reference position is a swipe.
constexpr float kSwipePixels = 20;
}  // namespace

void PageTouch::Update() { TouchProcess(); }

void PageTouch::TouchProcess() {
    if (Input::pointerDown()) {
        isHold = true;
        isMove = false;
        paged = false;
        ++hold_;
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
            // The index follows when the slide ends. A hold turns one page at most: a long, fast
            // swipe held at its end is still one swipe, even once its slide has ended.
            const int index = pageIndex();
            int page = -1;
            if (dx < 0 && index <= lastPage() - 1) page = index + 1;
            else if (dx > 0 && index >= 1) page = index - 1;
            if (page >= 0 && !paged) {
                paged = true;
                ButtonBotSetting(page);
                slideTo(page);
            }
        }
    }
    if (Input::backPressed()) SceneManager::LoadScene(backScene());
}

bool PageTouch::ShowPageOf(GameObject* obj) {
    GameObject* strip = worldparent.get();
    while (obj && obj->parent() != strip) obj = obj->parent();
    if (!obj || !strip) return true;  // not on a page: always in view
    int page = 0;
    while (page < strip->childCount() && strip->GetChild(page) != obj) ++page;
    const int shown = pageIndex();
    if (page == shown) return true;
    if (page != shown + 1 && page != shown - 1) return false;
    ButtonBotSetting(page);
    slideTo(page);
    return true;
}

GameObject* PageTouch::TouchChecker(Vec3 p) {
    Vec3 world = Camera::ScreenToWorldPoint(p);
    return Physics2D::OverlapPoint(Vec2(world.x, world.y));
}

void PageTouch::ButtonBotSetting(int index) {
    for (auto& dot : botButton)
        if (GameObject* d = dot.get())
            if (auto* display = d->GetComponent<SpriteDisplay>(); display && !botButtonSprite.empty())
                display->sprite = botButtonSprite[0];
    if (index >= 0 && index < static_cast<int>(botButton.size()) && botButtonSprite.size() > 1)
        if (GameObject* d = botButton[index].get())
            if (auto* display = d->GetComponent<SpriteDisplay>()) display->sprite = botButtonSprite[1];
}

Routine PageTouch::refreshPreMousePosition() {
    // Where the pointer is now becomes the reference 0.4 s later: one routine a held frame, so the
    // reference is where the pointer was 0.4 s ago.
    const Vec3 now = Input::pointerPosition();
    const int hold = hold_;
    co_await wait(0.4f);
    // The reference of a new hold starts at its own press, not where the last swipe went.
    if (hold == hold_) previuosPosition = now;
}

void PageTouch::AnswerLocked(GameObject* lockedThing, const std::string& line) {
    if (auto* shake = lockedThing ? lockedThing->GetComponent<ClipPlayer>() : nullptr) shake->Play("locked_shake");
    if (Sound* s = Sound::get()) s->locked();
    Notice::Show(line);
}

void PageTouch::describe(FieldVisitor& v) {
    v.field("isHold", isHold);
    v.field("previuosPosition", previuosPosition);
    v.field("isMove", isMove);
    v.field("paged", paged);
    v.ref("worldparent", worldparent);
    v.refs("botButton", botButton);
}
