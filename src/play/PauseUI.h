#pragma once

#include "play/ScreenButtons.h"

// The pause screen: the game clock stands while it is up. Buttons: "menu", "resume",
// "restart" (classic mode: no "restart"); the back key resumes too.
class PauseUI : public engine::BehaviourT<PauseUI, ScreenButtons> {
public:
    ObjRef pauseUI;  // the screen itself
    ObjRef br;       // put back at (0, 0, 0) when the back key resumes

    void Start() override;
    void Update() override;
    void ButtonAction(const std::string& buttonname) override;

    void describe(engine::FieldVisitor& v) override;

private:
    // Whether the screen was up in the previous frame: the back key that has just opened it is
    // not also taken as the one that closes it.
    bool shown = false;
    // Whether the clock ran when the screen came up: a pause while the board is still filling
    // (or while a colour bomb sweeps) resumes with the clock stopped, as it was.
    bool clockWasRunning = false;
    bool clockHeld = false;
    void holdClock();
    void resume();
};
