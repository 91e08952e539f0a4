/*
 * Each frame the ring finds the uppermost active layer, gathers its usable buttons, settles which
 * one has the focus, and then lets a direction or a confirm press act on it. Drawing comes last,
 * except that a press is drawn first, since it may take the scene or the layer away. The focus is
 * kept while the ring is hidden and stored per layer when another layer takes over, so it returns
 * to the same button if that still counts.
 */
#include "menus/FocusRing.h"

#include <algorithm>
#include <cmath>

#include "engine/Api.h"

using namespace engine;

namespace {

constexpr float kPiece = 0.28f;  // the side of a corner piece (the sprites' size)
constexpr float kLine = 0.06f;   // how far out from a piece's middle its stroke runs

struct Rect {
    Vec3 centre;
    float halfWidth, halfHeight;
};

// Without a collider a button is taken as one unit square around its origin. The absolute values
// keep the half sizes positive when a mirrored object has a negative scale.
Rect worldRect(GameObject* button) {
    const auto* box = button->GetComponent<BoxCollider>();
    const Vec2 size = box ? box->size : Vec2(1, 1), offset = box ? box->offset : Vec2(0, 0);
    const Vec3 scale = button->worldScale();
    return {button->TransformPoint({offset.x, offset.y, 0}), std::fabs(size.x * scale.x) / 2,
            std::fabs(size.y * scale.y) / 2};
}

bool counts(GameObject* button, bool revealable) {
    const auto* box = button ? button->GetComponent<BoxCollider>() : nullptr;
    return box && box->enabled && (button->activeInHierarchy() || revealable);
}

void place(GameObject* look, const char* piece, Vec3 at, Vec3 scale, float rotation = 0) {
    if (GameObject* p = look->FindChild(piece)) {
        p->localPosition = at;
        p->localScale = scale;
        p->localRotation = rotation;
    }
}

}  // namespace

std::function<GameObject*()> FocusLayer::whileUp(ObjRef root) {
    return [root] { return root.get(); };
}

std::function<std::vector<GameObject*>()> FocusLayer::these(std::vector<ObjRef> buttons) {
    return [buttons] {
        std::vector<GameObject*> out;
        for (const ObjRef& b : buttons)
            if (GameObject* o = b.get()) out.push_back(o);
        return out;
    };
}

std::function<GameObject*(const std::vector<GameObject*>&)> FocusLayer::startingOn(std::string name) {
    return [name](const std::vector<GameObject*>& buttons) -> GameObject* {
        for (GameObject* b : buttons)
            if (b->name == name) return b;
        return buttons.empty() ? nullptr : buttons.front();
    };
}

std::vector<GameObject*> FocusRing::collidersUnder(GameObject* root, const std::vector<std::string>& except) {
    std::vector<GameObject*> out;
    if (!root) return out;
    // A parent comes before its children. An excepted name leaves out that object alone; its
    // children are still visited.
    std::function<void(GameObject*)> walk = [&](GameObject* o) {
        if (o->GetComponent<BoxCollider>() && std::find(except.begin(), except.end(), o->name) == except.end())
            out.push_back(o);
        for (int i = 0; i < o->childCount(); ++i) walk(o->GetChild(i));
    };
    walk(root);
    return out;
}

GameObject* FocusRing::nearest(GameObject* from, Vec2 way, const std::vector<GameObject*>& buttons) {
    if (!from) return nullptr;
    const Vec3 c = worldRect(from).centre;
    GameObject* best = nullptr;
    float bestScore = 1e9f;
    for (GameObject* b : buttons) {
        if (b == from) continue;
        const Vec3 p = worldRect(b).centre;
        const float dx = p.x - c.x, dy = p.y - c.y;
        // Pointing right, a button 3 ahead and level scores 3, while one 2 ahead and 1 aside
        // scores 2 + 2 * 1 = 4, so the level one wins.
        const float ahead = dx * way.x + dy * way.y, aside = std::fabs(dx * way.y - dy * way.x);
        // Drops what is behind or practically level, so that pressing right does not jump to a
        // button straight above.
        if (ahead <= 0.05f) continue;
        if (const float score = ahead + 2 * aside; score < bestScore) {
            bestScore = score;
            best = b;
        }
    }
    return best;
}

bool FocusRing::onScreen(GameObject* button) {
    const Vec3 p = Camera::WorldToScreenPoint(worldRect(button).centre);
    return p.x >= 0 && p.y >= 0 && p.x <= static_cast<float>(Screen::width()) && p.y <= static_cast<float>(Screen::height());
}

const FocusLayer* FocusRing::top() const {
    for (auto it = Layers.rbegin(); it != Layers.rend(); ++it)
        if (GameObject* root = it->root ? it->root() : nullptr; root && root->activeInHierarchy()) return &*it;
    return nullptr;
}

std::vector<GameObject*> FocusRing::candidates(const FocusLayer& layer) const {
    std::vector<GameObject*> out;
    if (!layer.buttons) return out;
    for (GameObject* b : layer.buttons())
        if (counts(b, static_cast<bool>(layer.reveal))) out.push_back(b);
    return out;
}

void FocusRing::Update() {
    const FocusLayer* layer = top();
    // top() points into Layers itself, so the difference is the layer's index; -1 stands for no
    // layer.
    const int index = layer ? static_cast<int>(layer - Layers.data()) : -1;
    if (index != layer_) {
        // A layer coming up starts where the ring last was on it, else on its own first button.
        remembered_.resize(Layers.size());
        if (layer_ >= 0 && layer_ < static_cast<int>(remembered_.size())) remembered_[layer_] = Focused;
        Focused = index >= 0 ? remembered_[index] : ObjRef();
    }
    layer_ = index;
    const bool shown = layer && Input::keysInUse();
    if (!shown) {
        wasShown_ = false;
        draw(false);
        return;
    }
    const std::vector<GameObject*> buttons = candidates(*layer);
    if (std::find(buttons.begin(), buttons.end(), Focused.get()) == buttons.end()) Focused.reset();
    // Null here means the ring had no usable button. One is chosen just below, but keys wait for a
    // later frame, so a press cannot hit a button that was not yet ringed.
    GameObject* before = Focused.get();
    if (!before && !buttons.empty()) Focused = layer->first ? layer->first(buttons) : buttons.front();
    // Covers a layer whose `first` gave nothing.
    if (!Focused && !buttons.empty()) Focused = buttons.front();

    // Keys act on a ring that was up already: the first press only brings it up.
    if (wasShown_ && before) {
        const Vec2 way = Input::direction();
        if (way != Vec2(0, 0)) {
            GameObject* next = nearest(before, way, buttons);
            if (next && (!layer->reveal || layer->reveal(next))) Focused = next;
        } else if (Input::confirmPressed() || (layer->startPresses && Input::startPressed())) {
            wasShown_ = true;
            draw(true);
            // Nothing of the layer or the ring may be used after this call, hence the return
            // straight after it.
            if (layer->press) layer->press(before);  // may load another scene or close the layer
            return;
        }
    }
    wasShown_ = true;
    draw(true);
}

void FocusRing::draw(bool shown) {
    GameObject* look = Look.get();
    if (!look) return;
    GameObject* target = shown ? Focused.get() : nullptr;
    if (look->activeSelf() != (target != nullptr)) look->SetActive(target != nullptr);
    if (!target) return;
    // The ring follows its button, also while a page slides; it sits just in front of it.
    const Rect r = worldRect(target);
    // With a half width of 1 the pieces' middles lie at 1 + 0.1 - 0.06 = 1.04, and the stroke,
    // 0.06 further out, at 1.1: kPadding from the button's edge.
    const float hw = r.halfWidth + kPadding - kLine, hh = r.halfHeight + kPadding - kLine;
    look->localPosition = {r.centre.x, r.centre.y, r.centre.z - 0.3f};
    // The edges fill the gap between the corner pieces: for hw = 1.04 that is 2.08 - 0.28 = 1.8.
    // On a very small button they shrink to 0 instead of turning negative and flipping.
    const float across = std::max(0.0f, 2 * hw - kPiece), upright = std::max(0.0f, 2 * hh - kPiece);
    place(look, "tl", {-hw, hh, 0}, {1, 1, 1});
    // Negative scales mirror the piece, so the four corners can share one drawing.
    place(look, "tr", {hw, hh, 0}, {-1, 1, 1});
    place(look, "bl", {-hw, -hh, 0}, {1, -1, 1});
    place(look, "br", {hw, -hh, 0}, {-1, -1, 1});
    place(look, "top", {0, hh, 0}, {across, 1, 1});
    place(look, "bottom", {0, -hh, 0}, {across, -1, 1});
    // The side edges are stretched along their own x and then turned upright, which is why the
    // height goes into the x scale.
    place(look, "left", {-hw, 0, 0}, {upright, 1, 1}, 90);
    place(look, "right", {hw, 0, 0}, {upright, 1, 1}, -90);
}

void FocusRing::describe(FieldVisitor& v) {
    v.ref("Look", Look);
    v.ref("Focused", Focused);
}
