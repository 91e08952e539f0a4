/*
 * Turns one pointer's press, drag and release into scrolling, taps and closing for a list whose
 * entries are placed by hand. Update reads the input and changes a single scroll offset; layout,
 * thumb and caption are then derived afresh from that offset and the list's current children.
 * Entries that a download adds later therefore fall into place without telling the panel. Presses
 * are hit-tested in world units, while drag distances and list bounds use the panel's own units.
 */
#include "catalogue/CataloguePanel.h"

#include <algorithm>
#include <cmath>

#include "catalogue/DataObject.h"
#include "catalogue/LoadJsonFromUrl.h"
#include "engine/Api.h"

using namespace engine;

namespace {

constexpr float kDragStart = 0.12f;   // units the pointer moves before a hold becomes a drag
constexpr float kGlideFriction = 4;   // a flick's speed falls by e every quarter of a second
const Color kPressedTint{0.84f, 0.84f, 0.93f, 1};
// The comma expression makes the registration run during static initialisation and leaves true as
// the value to store.
const bool registered = (StaticFields::Register("CataloguePanel", &CataloguePanel::describeStatics), true);

// The entry a hit object belongs to: the entry itself or one of its parts.
DataObject* entryOf(GameObject* hit) {
    for (GameObject* o = hit; o; o = o->parent())
        if (auto* d = o->GetComponent<DataObject>()) return d;
    return nullptr;
}

void tint(const ObjRef& entry, const Color& c) {
    if (auto* e = entry.get())
        if (auto* display = e->GetComponent<SpriteDisplay>()) display->color = c;
}

void closeLook(GameObject* panel, bool held) {
    if (auto* close = panel->FindChild("moreClose"))
        if (auto* display = close->GetComponent<SpriteDisplay>())
            display->sprite = held ? "catalogue_close_pressed" : "catalogue_close";
}

}  // namespace

void CataloguePanel::Open() {
    if (auto* old = Opened.get()) Object::Destroy(old);
    Opened.reset();
    if (GameObject* copy = Object::Instantiate(Template.get())) Opened = copy;
}

bool CataloguePanel::IsOpen() {
    auto* o = Opened.get();
    return o && o->activeInHierarchy();
}

void CataloguePanel::Close() {
    // Clears the shared reference just when it points to this copy, so closing an older panel
    // can't forget a newer one.
    if (Opened.get() == gameObject()) Opened.reset();
    Object::Destroy(gameObject());
}

void CataloguePanel::Start() {
    // The camera shows ten units of height; the width follows the screen's shape.
    const float height = 2 * Camera::orthographicSize();
    const float width = height * static_cast<float>(Screen::width()) / static_cast<float>(std::max(1, Screen::height()));
    // The tighter direction decides, and 1 caps it so wide screens don't enlarge the panel. A 1080
    // by 2400 screen shows 4.5 by 10 units, giving min(1, 0.75, 1.09) = 0.75.
    const float fit = std::min({1.0f, width / kWidth, height / kHeight});
    gameObject()->localScale = {fit, fit, 1};
}

float CataloguePanel::maxScroll() const {
    const GameObject* l = list.get();
    // Ten entries make 10 * 1.18 + 0.16 = 11.96 units, which leaves 6.16 to scroll past the 5.8
    // window; a list that fits gives 0.
    const float length = l ? static_cast<float>(l->childCount()) * kPitch + 0.16f : 0;
    return std::max(0.0f, length - (kListTop - kListBottom));
}

void CataloguePanel::Update() {
    if (Input::backPressed()) {
        Close();
        return;
    }
    const Vec3 world = Camera::ScreenToWorldPoint(Input::pointerPosition());
    // Undoes the panel's fitting scale, so the drag threshold and list bounds hold on any screen
    // shape.
    const Vec3 local = gameObject()->InverseTransformPoint(world);
    const float dt = Time::deltaTime();

    if (Input::pointerDown()) {
        GameObject* hit = Physics2D::OverlapPoint({world.x, world.y});
        holding = true;
        dragging = false;
        // A new press stops a glide still running.
        velocity = 0;
        pressY = local.y;
        scrollAtPress = scroll;
        pressedName = hit ? hit->name : "";
        DataObject* entry = entryOf(hit);
        pressedEntry = entry ? entry->gameObject() : nullptr;
        tint(pressedEntry, kPressedTint);
        if (pressedName == "moreClose") closeLook(gameObject(), true);
    }
    // A press on an entry keeps the list held wherever the pointer goes. On bare list space the
    // height is judged where the press began, the sideways position where the pointer is now.
    const bool listHold = holding && (pressedEntry || (std::abs(local.x) <= kListHalfWidth && pressY <= kListTop &&
                                                       pressY >= kListBottom));
    if (listHold && Input::pointerHeld()) {
        const float moved = local.y - pressY;
        if (!dragging && std::abs(moved) > kDragStart) {
            dragging = true;
            tint(pressedEntry, {1, 1, 1, 1});  // a drag is no tap
        }
        if (dragging) {
            const float before = scroll;
            scroll = std::clamp(scrollAtPress + moved, 0.0f, maxScroll());
            // Blends the frames' speeds so one uneven frame doesn't set the flick. Holding still
            // shrinks the value by 0.6 a frame, so a drag that pauses before release barely
            // glides.
            if (dt > 0) velocity = 0.6f * velocity + 0.4f * (scroll - before) / dt;
        }
    }
    if (Input::pointerUp() && holding) {
        holding = false;
        tint(pressedEntry, {1, 1, 1, 1});
        closeLook(gameObject(), false);
        if (!dragging) {
            velocity = 0;
            GameObject* hit = Physics2D::OverlapPoint({world.x, world.y});
            DataObject* entry = entryOf(hit);
            // A tap counts when press and release land on the same entry; sliding off before
            // letting go cancels it.
            if (entry && entry->gameObject() == pressedEntry.get()) {
                entry->OnClick();
            } else if (hit && hit->name == pressedName && (pressedName == "moreClose" || pressedName == "moreShade")) {
                Close();
                return;
            }
        }
        pressedEntry.reset();
    }
    if (!holding && velocity != 0 && dt > 0) {
        scroll += velocity * dt;
        velocity *= std::exp(-kGlideFriction * dt);
        // Reaching either end or dropping below 0.05 units per second ends the glide, which
        // exponential decay alone would never bring to zero.
        if (scroll <= 0 || scroll >= maxScroll() || std::abs(velocity) < 0.05f) velocity = 0;
        scroll = std::clamp(scroll, 0.0f, maxScroll());
    }
    layout();
    placeThumb();
    showCaption();
}

void CataloguePanel::ScrollTo(GameObject* entry) {
    GameObject* l = list.get();
    if (!l || !entry) return;
    int i = 0;
    while (i < l->childCount() && l->GetChild(i) != entry) ++i;
    if (i == l->childCount()) return;
    // Entry i shows whole while the scroll lies between these two (see layout()).
    const float atTop = static_cast<float>(i) * kPitch + 0.08f;
    const float atBottom = atTop + 2 * kEntryHalf - (kListTop - kListBottom);
    // Moves the list as little as possible: an entry already whole stays put. With ten entries at
    // scroll 0, entry 9 has limits 5.96 and 10.7, so the list goes to 5.96.
    scroll = std::clamp(std::clamp(scroll, atBottom, atTop), 0.0f, maxScroll());
    velocity = 0;
    layout();
    placeThumb();
}

void CataloguePanel::placeThumb() {
    GameObject* t = thumb.get();
    if (!t) return;
    const float window = kListTop - kListBottom, most = maxScroll();
    t->SetActive(most > 0);
    if (most <= 0) return;
    // The thumb takes the share of the window that the window has of the whole list: 5.8 * 5.8 /
    // 11.96 is about 2.81. Its top meets the window's top at scroll 0 and its bottom the window's
    // bottom at full scroll.
    const float length = window * window / (window + most);
    t->localScale = {1, length, 1};
    t->localPosition.y = kListTop - length / 2 - (window - length) * scroll / most;
}

void CataloguePanel::layout() {
    GameObject* l = list.get();
    if (!l) return;
    // Centre of entry 0, leaving a 0.08 margin above it; a larger scroll raises the whole list.
    const float first = kListTop - 0.08f - kEntryHalf + scroll;
    for (int i = 0; i < l->childCount(); ++i) {
        GameObject* entry = l->GetChild(i);
        const float y = first - static_cast<float>(i) * kPitch;
        entry->localPosition = {0, y, 0};
        // Entries wholly under the head or the foot are not drawn (nor hit).
        entry->SetActive(y - kEntryHalf < kListTop && y + kEntryHalf > kListBottom);
    }
}

void CataloguePanel::showCaption() {
    TextLabel* c = caption.get();
    if (!c) return;
    const auto* loader = gameObject()->GetComponent<LoadJsonFromUrl>();
    const GameObject* l = list.get();
    // Entries win over the loading state, and an empty list changes its text once the download has
    // ended, whether or not it succeeded.
    if (l && l->childCount() > 0) c->text = "";
    else if (loader && !loader->finished) c->text = tr("Loading games...");
    else c->text = tr("No games to show right now");
}

void CataloguePanel::describe(FieldVisitor& v) {
    v.ref("list", list);
    v.ref("caption", caption);
    v.ref("thumb", thumb);
    v.field("scroll", scroll);
}

void CataloguePanel::describeStatics(FieldVisitor& v) {
    v.ref("Template", Template);
    v.ref("Opened", Opened);
}
