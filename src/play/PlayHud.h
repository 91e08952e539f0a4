#pragma once
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// What the top bar shows around its bar, so a new player sees at a glance what to do and how it
// goes: the seconds left (in classic mode the bar's target), the goal of the moment under the top
// bar, and the warning of the last ten seconds. It only reads the play's state: the bar itself and
// the outcome are the top bar's Menu.
class PlayHud : public engine::BehaviourT<PlayHud> {
public:
    static constexpr float kWarningTime = 10;  // seconds left when the warning starts

    engine::Ref<engine::TextLabel> TimeText;      // beside the bar
    engine::Ref<engine::TextLabel> GoalText;      // the goal line
    std::vector<ObjRef> GoalIcons;                // before the goal: [0] tiles left, [1] the star, [2] classic
    engine::Ref<engine::SpriteDisplay> BarFill;   // the bar's fill
    engine::Ref<engine::SpriteDisplay> BarIcon;   // at the bar's left end
    std::vector<engine::Ref<engine::Animator>> WarningPulse;  // play while the warning is on
    std::vector<engine::Sprite> FillSprites;      // [0] time, [1] the last seconds, [2] classic score
    std::vector<engine::Sprite> BarIcons;         // [0] level mode, [1] classic mode
    ObjRef LevelUp;                               // the classic level-up banner, hidden until then
    engine::Color TimeColor{1, 1, 1, 1};
    engine::Color WarningColor{1, 0.42f, 0.45f, 1};

    bool warning = false;
    int shownSeconds = -1;

    void Awake() override;
    void Update() override;

    // Whole seconds shown for a time left: rounded up, so the last second shows 1 and a time-out 0.
    static int secondsShown(float timeLeft);
    // The text of the goal line for the play's state.
    static std::string goalLine();
    // What a lost play still lacked (a level) or reached (a classic game), for the lose screen.
    static std::string lossLine();

    void describe(engine::FieldVisitor& v) override;

private:
    void setWarning(bool on);
    void showGoal();
};
