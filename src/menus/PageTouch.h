#pragma once
#include <string>
#include <vector>

#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "engine/ObjRef.h"

// What the world and level scenes' controllers share: a strip of pages paged by swipes, a row of
// indicators marking the page shown, taps on named objects, and the back key.
class PageTouch : public engine::Behaviour {
public:
    bool isHold = false;
    engine::Vec3 previuosPosition{0, 0, 0};  // reference pointer position for swipes (pixels)
    bool isMove = false;                    // this hold was a swipe: its release is no tap
    bool paged = false;                     // this hold has turned its page: one swipe, one page
    ObjRef worldparent;                     // the strip (carries its mover)
    std::vector<ObjRef> botButton;          // one indicator per page
    std::vector<engine::Sprite> botButtonSprite;  // [0] another page, [1] the page shown

    void Update() override;
    void TouchProcess();
    engine::GameObject* TouchChecker(engine::Vec3 p);
    virtual void ClickProcess(engine::GameObject* obj) = 0;
    // Marks page `index` in the indicator row.
    virtual void ButtonBotSetting(int index);
    engine::Routine refreshPreMousePosition();
    // Brings the page that holds `obj` into view, as a swipe to it would: true when it is the page
    // shown, or the next or previous one (then the strip slides there); false for any other.
    bool ShowPageOf(engine::GameObject* obj);

    void describe(engine::FieldVisitor& v) override;

protected:
    virtual int pageIndex() const = 0;  // the page shown now
    virtual int lastPage() const = 0;
    // Starts the strip's slide to `page` and stores the page for the next visit.
    virtual void slideTo(int page) = 0;
    virtual const char* backScene() const = 0;
    // A tap on something locked: it shakes, the locked sound plays and `line` says what opens it.
    static void AnswerLocked(engine::GameObject* lockedThing, const std::string& line);

private:
    int hold_ = 0;  // counts the holds, so a reference meant for an earlier one is dropped
};
