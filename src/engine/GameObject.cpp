/*
 * Computes world positions, scales and points for scene objects by walking the parent chain afresh
 * on each call, so a moved ancestor needs no update pass. It also searches the children, keeps the
 * active and removed flags, and files components into the lists and slots. An object with an
 * engine passes reparenting, active changes and new components on to it.
 */
#include "GameObject.h"

#include <algorithm>

#include "Behaviour.h"
#include "Components.h"
#include "Engine.h"
#include "Transform.h"

namespace engine {

namespace {
Affine worldAffine(const GameObject* o) {
    Affine m = Affine::local(o->localPosition, o->localScale, o->localRotation);
    // Each ancestor multiplies from the left, so a point goes through the object's own transform
    // first and the root's last.
    for (auto* p = o->parent(); p; p = p->parent())
        m = Affine::local(p->localPosition, p->localScale, p->localRotation) * m;
    return m;
}
}  // namespace

GameObject* GameObject::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[index].get();
}

GameObject* GameObject::FindChild(std::string_view childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

std::string GameObject::path() const {
    std::string p = name;
    for (auto* o = parent_; o; o = o->parent_) p = o->name + "/" + p;
    return p;
}

bool GameObject::activeInHierarchy() const {
    for (auto* o = this; o; o = o->parent_)
        if (!o->active_) return false;
    // The object's own flag is enough here, because markRemoved() sets it on the whole subtree.
    return !removed_;
}

void GameObject::SetActive(bool value) {
    if (active_ == value) return;
    active_ = value;
    if (!engine_ || template_) return;
    engine_->sceneChanged();
    // Switching on a child under an inactive parent changes its flag but activates nothing yet.
    if (value && activeInHierarchy()) engine_->notifyActivated(this);
}

void GameObject::SetParent(GameObject* newParent) {
    if (engine_) engine_->attachTo(shared_from_this(), newParent);
}

void GameObject::adopt(std::unique_ptr<Component> c) {
    c->owner_ = this;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    // A slot keeps the first match, and isKind() also accepts derived kinds; later components of
    // that kind are still in components_.
    auto first = [raw](auto*& slot) {
        using T = std::remove_pointer_t<std::remove_reference_t<decltype(slot)>>;
        if (!slot && raw->isKind(componentKind<T>())) slot = static_cast<T*>(raw);
    };
    first(spriteDisplay_);
    first(collider_);
    first(animator_);
    first(clipPlayer_);
    first(textLabel_);
    first(childWindow_);
    if (raw->isKind(componentKind<Behaviour>())) behaviours_.push_back(static_cast<Behaviour*>(raw));
}

void GameObject::attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    adopt(std::move(c));
    if (engine_) engine_->notifyComponentAdded(this, raw);
}

void GameObject::markRemoved() {
    removed_ = true;
    for (auto& c : children_) c->markRemoved();
}

Vec3 GameObject::worldPosition() const { return worldAffine(this).apply({0, 0, 0}); }

void GameObject::SetWorldPosition(const Vec3& p) {
    if (!parent_) {
        localPosition = p;
        return;
    }
    // Only the ancestors' transforms are undone, since the object's own scale and rotation don't
    // move its origin.
    localPosition = worldAffine(parent_).inverseApply(p);
}

Vec3 GameObject::worldScale() const {
    Vec3 s = localScale;
    for (auto* p = parent_; p; p = p->parent_) {
        s.x *= p->localScale.x;
        s.y *= p->localScale.y;
        s.z *= p->localScale.z;
    }
    return s;
}

Vec3 GameObject::TransformPoint(const Vec3& local) const { return worldAffine(this).apply(local); }

Vec3 GameObject::InverseTransformPoint(const Vec3& world) const { return worldAffine(this).inverseApply(world); }

}  // namespace engine
