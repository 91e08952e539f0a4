#pragma once
#include <array>
#include <string>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "input/PlayerBot.h"
#include "input/Supporter.h"

// Turns pointer input into swaps; the pause button and back key; the hint timers.
class Touch : public engine::BehaviourT<Touch> {
public:
    static inline float supportTime = 3.0f;
    static inline float supportTimeRp = 1.5f;
    static inline bool isPause = false;
    // Plays every hint as soon as it is present and the board takes input (--autoplay).
    static inline bool autoplayEnabled = false;
    // With autoplay: the stronger bot chooses the move instead of playing the hint (--autoplay=greedy).
    static inline bool autoplayGreedy = false;
    // With autoplay: the player-speed bot plays instead, without the hint (--autoplay=player).
    static inline bool autoplayPlayer = false;

    ObjRef Pointer;
    ObjRef ObjPointer;
    ObjRef JewelSelected;
    ObjRef JewelMatch;
    std::array<ObjRef, 2> SupportObj;
    float postmp = -1.0f, postmp1 = -1.0f, postmp3 = -1.0f, postmp4 = -1.0f;
    bool isMove = false;
    bool ishold = false;
    bool isCheck = false;
    bool isSP = false;
    Supporter sp;
    PlayerBot playerBot;
    float clicktime = 0.2f;

    ObjRef pausebutton;
    std::vector<engine::Sprite> pausesprite;
    ObjRef PlayingUI;
    ObjRef PauseUI;
    ObjRef LoseUI;
    ObjRef nomove;    // template of the no-move sign
    ObjRef vienxanh;  // template of the selection marker

    void Awake() override;
    void Update() override;
    // What the pointer and the keys (BoardCursor) share. Whether a jewel can be picked now: the board
    // takes input, the cooldown is over and the play goes on.
    bool TakesInput() const;
    // Picks `obj` when it is a jewel at rest; true when it is now the selection.
    bool Pick(engine::GameObject* obj);
    // The selected jewel against `obj`, as the pointer over it: a swap attempt with a neighbour, and
    // with any other jewel the selection dropped. What came of it: "swap", "sweep", "refused", or ""
    // for no attempt.
    std::string Target(engine::GameObject* obj);
    // The selection is let go.
    void Drop();
    engine::GameObject* CheckTouch(engine::Vec3 mouseposition);
    void addSelectEffect(engine::GameObject* obj);
    void RemoveSelectEffect(engine::GameObject* obj);
    bool DistanceCheck(engine::GameObject* obj1, engine::GameObject* obj2);
    void WaitToBack(engine::GameObject* obj1, engine::GameObject* obj2);
    // Whether a swap of these two kinds is a colour bomb's sweep: a bomb with any jewel but the star.
    static bool Sweeps(int type1, int type2);
    bool BackChecker(engine::GameObject* obj1, engine::GameObject* obj2);
    bool d_cheker(const std::vector<engine::Vec2>& r);
    void ListSwap(engine::GameObject* obj1, engine::GameObject* obj2);
    void JewelSwap(engine::GameObject* obj1, engine::GameObject* obj2);
    void removeSupportEffect(std::array<ObjRef, 2>& obj);
    void SupposterTimeCountdown();
    void Supposter();
    engine::Routine waitnomove();
    engine::Routine waittodopause(int sprite, int sprite1);
    void autoplay();
    void classiclose();

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);

private:
    ObjRef marker_;                     // the selection marker this controller put on a cell
    bool markerPlaced_ = false;         // one was put there for the current selection
    engine::Vec2 selectedAt_{-1, -1};   // where the selected jewel was when it was selected
    std::array<engine::Vec2, 2> hintAt_{};  // where the hint pair's jewels were when it was found
    bool hintStands();
    std::string lastAttempt_;           // what the last swap attempt came to
    bool selectionStale() const;
    void dropSelection();
    bool botMayPlay() const;
};
