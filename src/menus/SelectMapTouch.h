#pragma once
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// The level-select scene's controller: swipes page the strip of level groups, a tap on a level
// button plays it, "btn_back" and the back key return to the world scene.
class SelectMapTouch : public engine::BehaviourT<SelectMapTouch> {
public:
    static inline int GroupIndex = 0;  // the group page shown, 0-4
    static inline int world = 1;       // the world shown, 1-3 (names its stored page)

    bool isHold = false;
    engine::Vec3 previuosPosition{0, 0, 0};
    bool isMove = false;
    ObjRef worldparent;  // the strip of groups (carries a GroupMove)
    std::vector<ObjRef> botButton;
    std::vector<engine::Sprite> botButtonSprite;  // [0] another page, [1] the page shown

    static constexpr int kLast = 4;

    // The settings key of a world's stored page: "WORLD" + world + "GROUPMAP".
    static std::string PageKey(int world);

    void Start() override;
    void Update() override;
    void TouchProcess();
    engine::GameObject* TouchChecker(engine::Vec3 p);
    void ClickProcess(engine::GameObject* obj);
    void ButtonBotSetting(int index);
    void worldsetposistion(int index);
    engine::Routine refreshPreMousePosition();
    engine::Routine waitback(engine::GameObject* obj);
    engine::Routine waitToloadlevel(engine::GameObject* obj);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
