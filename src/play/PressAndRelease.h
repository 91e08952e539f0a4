#pragma once
// The press-and-release rule of the game's buttons (the end and pause screens, the home menu): the
// object under the pointer in the first frame of a hold is remembered by name and shows its held
// look; the action runs at the release only over an object of the same name; the normal looks come
// back after every release. A press and a release in one frame compare with the previous hold.
#include "engine/Api.h"

// `buttons` has the fields isHold, isSelect and _name, and TouchChecker(position), ButtonAction(name),
// holdeffect(name) and unSelect().
template <class Buttons>
void PressAndRelease(Buttons& buttons) {
    using engine::Input;
    if (Input::pointerDown()) buttons.isHold = true;
    if (Input::pointerUp()) {
        buttons.isHold = false;
        buttons.isSelect = false;
        engine::GameObject* over = buttons.TouchChecker(Input::pointerPosition());
        if (over && over->name == buttons._name) buttons.ButtonAction(buttons._name);
        buttons.unSelect();
        buttons._name = "null";
    }
    if (buttons.isHold && !buttons.isSelect) {
        if (engine::GameObject* over = buttons.TouchChecker(Input::pointerPosition())) {
            buttons.holdeffect(over->name);
            buttons._name = over->name;
        }
        buttons.isSelect = true;
    }
}
