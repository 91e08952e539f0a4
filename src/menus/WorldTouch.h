#pragma once
#include <string>
#include <vector>

#include "menus/PageTouch.h"

// The world-select scene's controller: swipes page the world strip, a tap on a world opens its
// levels, "back" and the back key return to the home menu.
class WorldTouch : public engine::BehaviourT<WorldTouch, PageTouch> {
public:
    static inline int WorldIndex = 0;  // the world page shown, 0-2

    ObjRef title;
    std::vector<engine::Sprite> titlesprite;  // by page
    std::vector<std::string> titlename;       // by page: the world's name on the title's "name" child

    static constexpr int kLast = 2;  // the last page

    void Start() override;
    void ClickProcess(engine::GameObject* obj) override;
    void ButtonBotSetting(int index) override;
    void worldsetposistion(int index);
    engine::Routine waitback(engine::GameObject* obj);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);

protected:
    int pageIndex() const override { return WorldIndex; }
    int lastPage() const override { return kLast; }
    void slideTo(int page) override;
    const char* backScene() const override;
};
