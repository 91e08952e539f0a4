#include "board/Process.h"

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "play/Effect.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("Process", &Process::describeStatics), true);
}

void Process::Start() { isdroped = true; }

void Process::Update() {
    // Every destroy routine puts the timer back to 0.45 s, so the drop pass comes once, 0.45 s
    // after the last destruction began.
    if (DropTimer > 0) {
        isdroped = false;
        DropTimer -= Time::smoothDeltaTime();
    } else if (!isdroped) {
        isdroped = true;
        Editor::DropAll();
        if (auto* spawn = gameObject()->GetComponent<JewelSpawn>()) spawn->SpawnJe();
        ShowStar();
    }
}

void Process::ShowStar() {
    if (showstar && !one) {
        one = true;
        showstar = false;
        StartCoroutine(AddStarWin());
    }
}

Routine Process::AddStarWin() {
    Editor::down = true;
    bool anyColumn = false;
    for (int c = 0; c < kBoardCols; ++c) anyColumn = anyColumn || !ColumnNull(c);
    if (!anyColumn) {  // a board without a single cell has no place for the star
        Editor::down = false;
        co_return;
    }
    int x = 0;
    do {
        x = Random::Range(0, kBoardCols);
    } while (ColumnNull(x));
    const int y = MaxCell(x);
    co_await next_frame();

    Jewel* jewel = JewelSpawn::jewelAt(x, y);
    if (!jewel) {
        // The top cell is still empty: try again next frame with a new column; input stays blocked.
        StartCoroutine(AddStarWin());
        co_return;
    }
    // Whatever the jewel was, it becomes the star jewel and loses its power.
    jewel->type = kStarJewel;
    jewel->PowerUp = kStarJewel;
    GameObject* g = jewel->gameObject();
    Effect::SpawnStarWin(g, star.get(), false);
    if (GameObject* r = jewel->render())
        if (auto* sd = r->GetComponent<SpriteDisplay>()) sd->enabled = false;
    MapLoader::starwin = g;
    if (stareff) Object::Instantiate(stareff.get());
    Editor::down = false;
    // A star given a jewel that already rests on its column's lowest cell has no fall or slide
    // left to end there, so it wins now.
    if (jewel->atRest() && jewel->WinChecker())
        if (Menu* menu = Menu::onTop()) menu->Win();
}

int Process::MaxCell(int x) {
    if (x < 0 || x >= kBoardCols) return -1;
    for (int y = kBoardRows - 1; y >= 0; --y)
        if (CellScript::map(x, y) > kHole) return y;
    return -1;
}

bool Process::ColumnNull(int x) { return MaxCell(x) < 0; }

void Process::describe(FieldVisitor& v) {
    v.field("isdroped", isdroped);
    v.field("one", one);
    v.ref("star", star);
    v.ref("stareff", stareff);
}

void Process::describeStatics(FieldVisitor& v) {
    v.field("DropTimer", DropTimer);
    v.field("showstar", showstar);
}
