#pragma once
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Fields.h"
#include "Vec.h"

namespace engine {

class GameObject;
class Engine;
class Behaviour;
class SpriteDisplay;
class BoxCollider;
class Animator;
class ClipPlayer;
class TextLabel;
class ChildWindow;

// Each kind of component gets a small number the first time it is asked for, so that finding a
// component by kind compares numbers instead of walking RTTI.
using ComponentKind = std::uint32_t;
namespace detail {
inline ComponentKind nextComponentKind() {
    static ComponentKind last = 0;
    return ++last;
}
}  // namespace detail
template <class T>
ComponentKind componentKind() {
    static const ComponentKind kind = detail::nextComponentKind();
    return kind;
}

// Anything attached to a scene object: behaviours, sprite display, collider, animator, text, audio.
class Component {
public:
    virtual ~Component() = default;
    GameObject* gameObject() const { return owner_; }
    // Deep copy for template copies; references are remapped afterwards by the engine.
    virtual std::unique_ptr<Component> clone() const = 0;
    // Lists the component's fields (state dump, reference remapping).
    virtual void describe(FieldVisitor&) {}
    // True for the component's own kind and every kind it derives from.
    virtual bool isKind(ComponentKind kind) const { return kind == componentKind<Component>(); }
    bool enabled = true;

private:
    friend class GameObject;
    friend class Engine;
    GameObject* owner_ = nullptr;
};

template <class Derived, class Base = Component>
class ComponentT : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    bool isKind(ComponentKind kind) const override { return kind == componentKind<Derived>() || Base::isKind(kind); }
};

// A weak reference to a scene object or one of its components. It reads as empty as soon as
// the object is removed, even though its memory lives on until the end of the frame.
class RefBase {
public:
    GameObject* object() const;
    bool alive() const { return object() != nullptr; }
    void reset() { obj_.reset(); ptr_ = nullptr; }
    void* rawPointer() const { return ptr_; }
    void rebind(std::weak_ptr<GameObject> obj, void* ptr) { obj_ = std::move(obj); ptr_ = ptr; }
    const std::weak_ptr<GameObject>& weakObject() const { return obj_; }

protected:
    std::weak_ptr<GameObject> obj_;
    void* ptr_ = nullptr;
};

template <class T>
class Ref : public RefBase {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p);  // defined below, once GameObject is complete
    T* get() const { return alive() ? static_cast<T*>(ptr_) : nullptr; }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
};

class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    explicit GameObject(std::string name_) : name(std::move(name_)) {}
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    std::string name;
    Vec3 localPosition{0, 0, 0};
    Vec3 localScale{1, 1, 1};
    float localRotation = 0;  // degrees about z

    int id() const { return id_; }
    bool removed() const { return removed_; }
    bool isTemplate() const { return template_; }

    // Hierarchy
    GameObject* parent() const { return parent_; }
    void SetParent(GameObject* newParent);  // keeps the local position, scale and rotation
    int childCount() const { return static_cast<int>(children_.size()); }
    GameObject* GetChild(int index) const;
    GameObject* FindChild(std::string_view childName) const;
    const std::vector<std::shared_ptr<GameObject>>& children() const { return children_; }
    std::string path() const;

    // Active flags
    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);

    // Components
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        // A class that skips ComponentT / BehaviourT would never be found by its kind.
        if (!raw->isKind(componentKind<T>()))
            throw std::logic_error("a component class must derive through ComponentT or BehaviourT");
        attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        const ComponentKind kind = componentKind<T>();
        for (auto& c : components_)
            if (c->isKind(kind)) return static_cast<T*>(c.get());
        return nullptr;
    }
    template <class T>
    T* GetComponentInChildren() const {  // itself first, then active descendants depth-first
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (ch->activeSelf())
                if (auto* t = ch->GetComponentInChildren<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The behaviours among the components, in the order they were added.
    const std::vector<Behaviour*>& behaviours() const { return behaviours_; }

    // Transform
    Vec3 worldPosition() const;
    void SetWorldPosition(const Vec3& p);
    Vec3 worldScale() const;  // product of the scales up the chain
    // World point of a local point of this object.
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;

private:
    friend class Engine;
    void attach(std::unique_ptr<Component> c);
    void adopt(std::unique_ptr<Component> c);  // attach without telling the engine
    void markRemoved();

    int id_ = 0;
    bool active_ = true;
    bool removed_ = false;
    bool template_ = false;
    bool survives_ = false;
    GameObject* parent_ = nullptr;
    std::vector<std::shared_ptr<GameObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    // The first component of each kind the engine draws or animates, and the behaviours: found
    // once when attached instead of searched for every frame.
    std::vector<Behaviour*> behaviours_;
    SpriteDisplay* spriteDisplay_ = nullptr;
    BoxCollider* collider_ = nullptr;
    Animator* animator_ = nullptr;
    ClipPlayer* clipPlayer_ = nullptr;
    TextLabel* textLabel_ = nullptr;
    ChildWindow* childWindow_ = nullptr;
    Engine* engine_ = nullptr;
};

inline GameObject* RefBase::object() const {
    auto s = obj_.lock();
    if (!s || s->removed()) return nullptr;
    return s.get();
}

template <class T>
Ref<T>::Ref(T* p) {
    if (!p) return;
    if constexpr (std::is_base_of_v<GameObject, T>) {
        obj_ = p->weak_from_this();
    } else {
        obj_ = p->gameObject()->weak_from_this();
    }
    ptr_ = p;
}

using ObjectRef = Ref<GameObject>;

}  // namespace engine
