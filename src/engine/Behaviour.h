#pragma once
#include <string>

#include "GameObject.h"
#include "Routine.h"

namespace engine {

// Game logic attached to a scene object. The engine calls Awake when the object is created (or
// first activated), Start before its first frame, Update once per frame while enabled, and
// OnOverlay in the immediate-mode drawing pass.
class Behaviour : public Component {
public:
    virtual void Awake() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void OnOverlay() {}

    // Runs the routine's first step (already done by calling it) and keeps it going.
    void StartCoroutine(Routine routine);

    // Class name without namespace, for the state dump.
    std::string typeName() const;

    bool isKind(ComponentKind kind) const override {
        return kind == componentKind<Behaviour>() || Component::isKind(kind);
    }

    bool awoken() const { return awoken_; }
    bool started() const { return started_; }

private:
    friend class Engine;
    bool awoken_ = false;
    bool started_ = false;
};

template <class Derived, class Base = Behaviour>
class BehaviourT : public Base {
public:
    std::unique_ptr<Component> clone() const override {
        auto c = std::make_unique<Derived>(static_cast<const Derived&>(*this));
        return c;
    }
    bool isKind(ComponentKind kind) const override { return kind == componentKind<Derived>() || Base::isKind(kind); }
};

}  // namespace engine
