#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "engine/ObjRef.h"

// The home menu: the pointer over its buttons ("Arcade", "classic", "music", "sound", "more",
// "rate"), their normal and held looks, the music and sound switches, the store pages and the
// start of classic mode.
class Menumove : public engine::BehaviourT<Menumove> {
public:
    // Sprites by index: 0/1 sound on/off, 2 Movebutton[1], 4/5 music on/off, 8/9 "Arcade"
    // normal/held, 10/11 "classic" normal/held.
    std::vector<engine::Sprite> ButtonSprite;
    // [0] the sound switch, [1] the button that always shows sprite 2, [2] the music switch, [3]
    // moved by the slide-out only, [4] "Arcade", [5] "classic".
    std::vector<ObjRef> Movebutton;
    ObjRef parentrender;
    ObjRef bg;   // the panel the slide-out moves (carries a `button`)
    ObjRef bg1;  // the bar the slide-out stretches (carries a `brScale`)
    ObjRef help;
    bool isMove = false;  // false: the next slide-out opens; true: it closes
    bool isHold = false;
    bool isSelect = false;
    std::string _name;  // the name under the pointer when the hold began; "null" after a release
    ObjRef main;

    // Settings holding the two store pages, and their defaults: this game's own pages.
    static constexpr const char* kDeveloperPageKey = "StoreDeveloperURL";
    static constexpr const char* kGamePageKey = "StoreGameURL";
    static constexpr const char* kDeveloperPage = "https://play.google.com/store/apps/developer?id=Lodestar+Games";
    static constexpr const char* kGamePage = "https://play.google.com/store/apps/details?id=org.lodestargame.lodestar";

    void Start() override;
    void Update() override;
    engine::GameObject* TouchChecker(engine::Vec3 mouseposition);
    void ButtonAction(const std::string& buttonname);
    void holdeffect(const std::string& nameobj);
    void unSelect();
    void OnStartMusic();
    void OnStartSound();
    void classicmode();
    engine::Routine waittodo(int render, int sprite, int sprite1);
    engine::Routine move();
    // Slides the bottom bar out, or back in when it is out (the scene opens it as the menu appears;
    // the emblem at its left end and the grip at its right end do it at a tap).
    void SlideBar();

    void describe(engine::FieldVisitor& v) override;

private:
    void show(int render, int sprite);
};
