/*
 * Drives the labels, icons, sprites and banner around the bar from the state that MapLoader and
 * Menu hold, read anew each frame. Awake picks the sprites for the mode, resets the warning and
 * runs one Update. From then on Update writes the number, switches the warning and ends in
 * showGoal. The goal and loss texts are static, so they need no PlayHud object, and both take the
 * star's distance from one helper.
 */
#include "play/PlayHud.h"

#include <cmath>

#include "board/Editor.h"
#include "board/Jewel.h"
#include "engine/Api.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace engine;

namespace {

// The current state is compared first because showGoal comes through here for each goal icon on
// every frame. An empty reference is skipped.
void setActive(const ObjRef& obj, bool on) {
    if (auto* o = obj.get(); o && o->activeSelf() != on) o->SetActive(on);
}

// Rows the star jewel still has to go down, or -1 while it is not on the board.
int starRowsToGo() {
    GameObject* star = MapLoader::starwin.get();
    const Jewel* j = star ? star->GetComponent<Jewel>() : nullptr;
    if (!j) return -1;
    const int x = static_cast<int>(j->PosMap.x), y = static_cast<int>(j->PosMap.y);
    // With the star at row 5 and a lowest cell of 2 in its column, 3 rows remain. A negative
    // lowest cell gives -1, the same answer as no star.
    const int bottom = Editor::MinCell(x);
    return bottom < 0 ? -1 : std::max(0, y - bottom);
}

}  // namespace

int PlayHud::secondsShown(float timeLeft) {
    return timeLeft <= 0 ? 0 : static_cast<int>(std::ceil(timeLeft));
}

std::string PlayHud::goalLine() {
    if (MapLoader::Mode == 0) return tr("Fill the bar to level up");
    if (!MapLoader::Starwin) {
        const int tiles = std::max(0, MapLoader::CellNotEmpty);
        return fill(trn("{n} tile to clear", "{n} tiles to clear", tiles), {{"n", std::to_string(tiles)}});
    }
    const int rows = starRowsToGo();
    if (rows < 0) return tr("Here comes the star!");
    if (rows == 0) return tr("The star is down!");
    return fill(trn("Bring the star down: {n} row", "Bring the star down: {n} rows", rows),
                {{"n", std::to_string(rows)}});
}

std::string PlayHud::lossLine() {
    if (MapLoader::Mode == 0)
        return fill(tr("You reached level {level}"), {{"level", std::to_string(MapLoader::MapPlayer.Level)}});
    if (!MapLoader::Starwin) {
        const int tiles = std::max(0, MapLoader::CellNotEmpty);
        return fill(trn("{n} tile was left to clear", "{n} tiles were left to clear", tiles),
                    {{"n", std::to_string(tiles)}});
    }
    const int rows = starRowsToGo();
    // Both -1 (no star found) and 0 end here, so the counted text below starts at 1.
    if (rows <= 0) return tr("The star was nearly down");
    return fill(trn("The star was {n} row from the bottom", "The star was {n} rows from the bottom", rows),
                {{"n", std::to_string(rows)}});
}

void PlayHud::Awake() {
    const bool classic = MapLoader::Mode == 0;
    const std::size_t fill = classic ? 2 : 0, icon = classic ? 1 : 0;
    if (auto* f = BarFill.get(); f && fill < FillSprites.size()) f->sprite = FillSprites[fill];
    if (auto* i = BarIcon.get(); i && icon < BarIcons.size()) i->sprite = BarIcons[icon];
    // In classic mode the fill chosen above stays, since setWarning swaps the fill sprite only in
    // mode 1.
    setWarning(false);
    setActive(LevelUp, false);
    Update();  // right from the first frame drawn
}

void PlayHud::Update() {
    if (MapLoader::Mode == 0) {
        if (auto* t = TimeText.get()) t->text = std::to_string(Menu::LevelUpScore);
        // The level-up has begun: the board clears and the next level loads.
        if (Menu* menu = gameObject()->GetComponent<Menu>(); menu && menu->onetime) setActive(LevelUp, true);
    } else {
        const int seconds = secondsShown(MapLoader::time);
        if (auto* t = TimeText.get()) t->text = std::to_string(seconds);
        // The warning covers times above 0 up to and including 10, so it is off again once the
        // time is out.
        const bool low = MapLoader::time > 0 && MapLoader::time <= kWarningTime && !Menu::ended();
        setWarning(low);
        // A soft tick for each second of the warning that goes by on the clock.
        if (low && Menu::isRun && seconds != shownSeconds)
            if (Sound* s = Sound::get()) s->tick();
        // Stored outside the warning too, so that its start counts as a change: 10.2 shows 11 and
        // is not low, then 9.9 shows 10 and ticks. While Menu::isRun is false, a new second is
        // stored without a tick.
        shownSeconds = seconds;
    }
    showGoal();
}

// Update calls this every frame outside classic mode, so repeating the same value must do no harm.
void PlayHud::setWarning(bool on) {
    warning = on;
    if (auto* f = BarFill.get(); f && MapLoader::Mode == 1 && FillSprites.size() > 1)
        f->sprite = FillSprites[on ? 1 : 0];
    for (auto& pulse : WarningPulse)
        if (auto* a = pulse.get()) a->SetEnabled(on);
    if (auto* t = TimeText.get()) t->color = on ? WarningColor : TimeColor;
}

void PlayHud::showGoal() {
    const std::size_t shown = MapLoader::Mode == 0 ? 2 : MapLoader::Starwin ? 1 : 0;
    // Turns on the icon at the chosen index and turns the others off. With a list too short for
    // that index, no icon shows.
    for (std::size_t i = 0; i < GoalIcons.size(); ++i) setActive(GoalIcons[i], i == shown);
    if (auto* g = GoalText.get()) {
        Menu* menu = gameObject()->GetComponent<Menu>();
        g->text = MapLoader::Mode == 0 && menu && menu->onetime ? tr("Level up!") : goalLine();
    }
}

void PlayHud::describe(FieldVisitor& v) {
    v.ref("TimeText", TimeText);
    v.ref("GoalText", GoalText);
    v.refs("GoalIcons", GoalIcons);
    v.ref("LevelUp", LevelUp);
    v.field("warning", warning);
    v.field("shownSeconds", shownSeconds);
}
