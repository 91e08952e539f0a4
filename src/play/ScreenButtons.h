#pragma once
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// What the win, lose and pause screens share: their buttons by index with a normal and a
// pressed look each, the hit test, the press-and-release handling and the ways out of a play.
class ScreenButtons : public engine::Behaviour {
public:
    std::vector<ObjRef> Button;
    std::vector<engine::Sprite> ButtonSprite;  // button i: [2i] normal look, [2i + 1] pressed look
    bool isHold = false;
    bool isSelect = false;
    std::string _name = "null";

    engine::GameObject* TouchChecker(engine::Vec3 mouseposition);
    // Button `render` shows sprite `sprite`, then 0.15 s later `sprite1`.
    engine::Routine waittodo(int render, int sprite, int sprite1);
    virtual void ButtonAction(const std::string& buttonname) = 0;
    // The pressed look of the named button, when it is one of this screen's.
    virtual void holdeffect(const std::string& nameobj);
    void unSelect();

    // The level list of the level in play (level mode) or the home scene (classic mode).
    static void MenuReturn();
    // Loads a scene when a full-screen advertisement closes, or at once when none is ready.
    static void AdvertisementFirst(const std::string& scene);

    void describe(engine::FieldVisitor& v) override;

protected:
    // Only the object under the pointer on the first frame of a hold counts; its action runs at
    // a release over that same object.
    void PressAndRelease();
    // The end screens: the back key leaves as "menu" does. Whether it did.
    bool BackKeyToMenu();
    void showSprite(int render, int sprite);
    // Index of the button with this name, or -1.
    int buttonIndex(const std::string& name) const;
};
