#pragma once
#include <cstdint>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"

// The top bar: the time bar (level mode) or score bar (classic mode), and how a play ends.
class Menu : public engine::BehaviourT<Menu> {
public:
    static inline bool isRun = false;
    static inline bool IsWin = false;
    static inline bool IsLose = false;
    static inline std::int64_t scorebar = 0;
    // Classic mode: the bar points of a level; past them the next classic level begins.
    static constexpr std::int64_t LevelUpScore = 5000;

    std::vector<ObjRef> TimeBar;  // [1] is the bar
    float value = 0;
    ObjRef WinUI;
    ObjRef LoseUI;
    bool onetime = false;

    void Start() override;
    void Update() override;
    void Win();
    void timeinc(float _time);
    void scoreinc(std::int64_t _score);
    engine::Routine wait();
    engine::Routine inctimepersecond(float _time);
    engine::Routine incscorepersecond(std::int64_t _score);
    engine::Routine ClassicUplevel();
    void timeCountdown();
    void ScoreInc();
    // The top bar's Menu of the running play, or nullptr outside a play.
    static Menu* onTop();
    // The play in progress is won or lost: it takes no more swaps and no second outcome.
    static bool ended() { return IsWin || IsLose; }

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
