#pragma once
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// The world-select scene's controller: swipes page the world strip, a tap on a world opens its
// levels, "back" and the back key return to the home menu.
class WorldTouch : public engine::BehaviourT<WorldTouch> {
public:
    static inline int WorldIndex = 0;  // the world page shown, 0-2

    bool isHold = false;
    engine::Vec3 previuosPosition{0, 0, 0};  // reference pointer position for swipes (pixels)
    bool isMove = false;                    // this hold was a swipe: its release is no tap
    ObjRef worldparent;                     // the strip (carries a WorldMove)
    std::vector<ObjRef> botButton;          // one indicator per page
    std::vector<engine::Sprite> botButtonSprite;  // [0] another page, [1] the page shown
    ObjRef title;
    std::vector<engine::Sprite> titlesprite;  // by page
    std::vector<std::string> titlename;       // by page: the world's name on the title's "name" child

    static constexpr int kLast = 2;  // the last page

    void Start() override;
    void Update() override;
    void TouchProcess();
    engine::GameObject* TouchChecker(engine::Vec3 p);
    void ClickProcess(engine::GameObject* obj);
    void ButtonBotSetting(int index);
    void worldsetposistion(int index);
    engine::Routine refreshPreMousePosition();
    engine::Routine waitback(engine::GameObject* obj);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
