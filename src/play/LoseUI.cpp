/*
 * Fills the lose screen's labels once at the start, then turns presses into button actions by the
 * pressed object's name. The mode held in MapLoader decides both which best score is shown and how
 * a restart prepares the next play.
 */
#include "play/LoseUI.h"

#include <string>

#include "board/Editor.h"
#include "engine/Api.h"
#include "play/MapLoader.h"
#include "play/PlayHud.h"
#include "progress/StoredSettings.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
// An index past the list or an unset label is skipped.
void setText(const std::vector<Ref<TextLabel>>& labels, std::size_t i, const std::string& value) {
    if (i < labels.size() && labels[i]) labels[i]->text = value;
}
}  // namespace

void LoseUI::Start() {
    Editor::down = true;
    setText(text, 0, std::to_string(MapLoader::score));
    setText(text, 2, PlayHud::lossLine());
    if (MapLoader::Mode == 1) {
        // Nothing is saved after a lost level.
        setText(text, 1, std::to_string(MapLoader::MapPlayer.HightScore));
        return;
    }
    // Stored before the read below, so the label takes this play's score into account.
    StoredSettings::RaiseClassicHightScore(MapLoader::score);
    setText(text, 1, std::to_string(StoredSettings::ClassicHightScore()));
}

void LoseUI::Update() {
    if (BackKeyToMenu()) return;
    if (!Input::pointerDown()) return;
    if (GameObject* over = TouchChecker(Input::pointerPosition())) ButtonAction(over->name);
}

void LoseUI::ButtonAction(const std::string& buttonname) {
    if (buttonname == "menu") {
        StartCoroutine(waittodo(0, 1, 0));
        MenuReturn();
    } else if (buttonname == "restart") {
        StartCoroutine(waittodo(1, 3, 2));
        // A level restart leaves MapPlayer as it is, so the same level is played again.
        if (MapLoader::Mode != 1)
            classicmode();
        else
            AdvertisementFirst(GlobalConsts::SCENE_PLAY);
    }
}

void LoseUI::classicmode() {
    // Must precede the scene load: in classic mode MapLoader::Awake shows the score it finds.
    MapLoader::NewClassicGame();
    AdvertisementFirst(GlobalConsts::SCENE_PLAY);
}

void LoseUI::describe(FieldVisitor& v) {
    ScreenButtons::describe(v);
    v.refs("text", text);
}
