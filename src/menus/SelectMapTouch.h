#pragma once
#include <string>

#include "menus/PageTouch.h"

// The level-select scene's controller: swipes page the strip of level groups, a tap on a level
// button plays it, "btn_back" and the back key return to the world scene.
class SelectMapTouch : public engine::BehaviourT<SelectMapTouch, PageTouch> {
public:
    static inline int GroupIndex = 0;  // the group page shown, 0-4
    static inline int world = 1;       // the world shown, 1-3 (names its stored page)

    static constexpr int kLast = 4;

    // The settings key of a world's stored page: "WORLD" + world + "GROUPMAP".
    static std::string PageKey(int world);

    void Start() override;
    void ClickProcess(engine::GameObject* obj) override;
    void worldsetposistion(int index);
    engine::Routine waitback(engine::GameObject* obj);
    engine::Routine waitToloadlevel(engine::GameObject* obj);
    // A tap on a locked level button.
    void answerLockedLevel(engine::GameObject* button);

    static void describeStatics(engine::FieldVisitor& v);

protected:
    int pageIndex() const override { return GroupIndex; }
    int lastPage() const override { return kLast; }
    void slideTo(int page) override;
    const char* backScene() const override;
};
