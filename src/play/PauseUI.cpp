#include "play/PauseUI.h"

#include "board/Editor.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
void click() {
    if (auto* s = Sound::get()) s->click();
}
}  // namespace

void PauseUI::Start() {
    Editor::down = true;
    Time::setTimeScale(0);
    holdClock();
    if (MapLoader::Mode != 1 && Button.size() >= 3) {
        // Classic mode has no restart: the two other buttons share the row.
        if (GameObject* restart = Button[2].get()) restart->SetActive(false);
        if (GameObject* menu = Button[0].get()) menu->localPosition = {0.6f, 0, 0};
        if (GameObject* resumeButton = Button[1].get()) resumeButton->localPosition = {-0.6f, 0, 0};
    }
}

void PauseUI::Update() {
    // A play that ended in the frame it was paused (the star landing as the back key is pressed)
    // shows its end screen alone, with the clock running; the end screen holds the board.
    if (Menu::ended()) {
        Touch::isPause = false;
        Time::setTimeScale(1);
        shown = false;
        clockHeld = false;
        if (GameObject* ui = pauseUI.get()) ui->SetActive(false);
        return;
    }
    const bool shownBefore = shown;
    if (!shownBefore) holdClock();  // every showing stops the clock, not only the first
    shown = true;
    PressAndRelease();
    if (shownBefore && (Input::backPressed() || Input::startPressed()) && Touch::isPause) {
        click();
        resume();
        if (GameObject* b = br.get()) b->localPosition = {0, 0, 0};
    }
}

void PauseUI::holdClock() {
    if (!clockHeld) clockWasRunning = Menu::isRun;
    clockHeld = true;
    Menu::isRun = false;
}

void PauseUI::resume() {
    Editor::down = false;
    Touch::isPause = false;
    Menu::isRun = clockWasRunning;
    clockHeld = false;
    Time::setTimeScale(1);
    shown = false;
    if (GameObject* ui = pauseUI.get()) ui->SetActive(false);
}

void PauseUI::ButtonAction(const std::string& buttonname) {
    click();
    if (buttonname == "menu") {
        Time::setTimeScale(1);
        click();
        StartCoroutine(waittodo(0, 1, 0));
        MenuReturn();
    } else if (buttonname == "resume") {
        click();
        resume();
    } else if (buttonname == "restart") {
        Time::setTimeScale(1);
        click();
        StartCoroutine(waittodo(2, 5, 4));
        SceneManager::LoadScene(GlobalConsts::SCENE_PLAY);
    }
}

void PauseUI::describe(FieldVisitor& v) {
    ScreenButtons::describe(v);
    v.ref("pauseUI", pauseUI);
    v.ref("br", br);
}
