#pragma once
#include <functional>
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// What the keys and a gamepad steer in the menus and on the end and pause screens: a ring around
// one of the buttons that can be used, moved to the nearest one the way an arrow or the d-pad
// points; Enter, Space or the south button presses it as a tap would (the back key is each
// screen's own). It shows only while the keys are in use (Input::keysInUse): the first press
// brings it up, the pointer moving hides it.
//
// A scene has layers of buttons; the last of them that is up (the pause screen over the play, the
// more-games panel over the home menu) is the one the ring moves in.
struct FocusLayer {
    // The layer is up while this gives an object that is active in the scene.
    std::function<engine::GameObject*()> root;
    // Its buttons: of these, those with an enabled collider count (an inactive one only when the
    // layer can reveal it: a page not shown, an entry scrolled away).
    std::function<std::vector<engine::GameObject*>()> buttons;
    // Presses a button, as a tap on it would.
    std::function<void(engine::GameObject*)> press;
    // The button the ring starts on when the layer comes up, of its buttons that count (empty: the
    // first of them).
    std::function<engine::GameObject*(const std::vector<engine::GameObject*>&)> first;
    // Brings a button into view (turns the page it is on, scrolls it into the list); false when it
    // cannot be shown now, and the ring stays where it is. Empty: every button is in view.
    std::function<bool(engine::GameObject*)> reveal;
    // Start presses too (menus); on the play's screens it is the pause button's.
    bool startPresses = true;

    // The makings of layers: up while `root` is; these buttons; starting on the one named `name`.
    static std::function<engine::GameObject*()> whileUp(ObjRef root);
    static std::function<std::vector<engine::GameObject*>()> these(std::vector<ObjRef> buttons);
    static std::function<engine::GameObject*(const std::vector<engine::GameObject*>&)> startingOn(std::string name);
};

class FocusRing : public engine::BehaviourT<FocusRing> {
public:
    static constexpr float kPadding = 0.1f;  // between a button and its ring, world units

    std::vector<FocusLayer> Layers;
    ObjRef Look;       // the ring: four corners and four edges around its middle
    ObjRef Focused;    // the button the ring is on

    void Update() override;

    // The objects under `root` (itself included) with a collider, in scene order, but those named in
    // `except`.
    static std::vector<engine::GameObject*> collidersUnder(engine::GameObject* root,
                                                           const std::vector<std::string>& except = {});
    // Of `buttons`, the one the ring goes to from `from` the way `way` points: the nearest ahead,
    // what lies off to the side counting twice. Null when there is none that way.
    static engine::GameObject* nearest(engine::GameObject* from, engine::Vec2 way,
                                       const std::vector<engine::GameObject*>& buttons);
    // Whether a button is in the picture (its middle on the screen).
    static bool onScreen(engine::GameObject* button);

    void describe(engine::FieldVisitor& v) override;

private:
    const FocusLayer* top() const;
    std::vector<engine::GameObject*> candidates(const FocusLayer& layer) const;
    void draw(bool shown);

    int layer_ = -1;        // the layer the ring moved in last frame
    std::vector<ObjRef> remembered_;  // where it was on each layer
    bool wasShown_ = false; // the ring was up last frame: only then do keys move and press
};
