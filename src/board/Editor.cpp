#include "board/Editor.h"

#include "board/BoardCodes.h"
#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "play/Effect.h"
#include "play/MapLoader.h"
#include "play/Menu.h"

using namespace engine;

namespace {

const bool registered = (StaticFields::Register("Editor", &Editor::describeStatics), true);

void breakEffect(int x, int y) {
    if (Cell* c = CellScript::cellAt(x, y)) c->RemoveCellEffect();
}

const Vec2 kNone{-1, -1};

}  // namespace

bool Editor::NeiChecker(const std::vector<Vec2>& l) {
    for (const Vec2& p : l) {
        const Jewel* j = JewelSpawn::jewelAt(static_cast<int>(p.x), static_cast<int>(p.y));
        if (j && !j->listX.empty() && !j->listY.empty()) return false;
    }
    return true;
}

Vec2 Editor::powerUp1(const std::vector<Vec2>& r, const std::vector<Vec2>& c) {
    if (r.size() == 4 && NeiChecker(r)) return r[1];
    if (c.size() == 4 && NeiChecker(c)) return c[1];
    return kNone;
}

Vec2 Editor::PowerUpType(const std::vector<Vec2>& r, const std::vector<Vec2>& c) {
    // A crossing: the column run shares the processing jewel's column and the row run its row.
    if (!r.empty() && !c.empty()) return {c[0].x, r[0].y};
    if (!r.empty() && NeiChecker(r)) return r[2];
    if (!c.empty() && NeiChecker(c)) return c[2];
    return kNone;
}

void Editor::DropAll() {
    // Bottom row first, so each jewel's lower neighbours already sit in their new cells when its
    // own target is worked out, and every column keeps its order.
    for (int y = 0; y < kBoardRows; ++y)
        for (int x = 0; x < kBoardCols; ++x)
            if (Jewel* j = JewelSpawn::jewelAt(x, y); j && !j->isDestroy) j->drop();
}

void Editor::DestroyPosition(int i, int j) {
    Jewel* g = JewelSpawn::jewelAt(i, j);
    if (g && g->type != kStarJewel && CellScript::map(i, j) <= kMostLayers) {
        g->Destroying();
        return;
    }
    // Lock and ice protect their jewel (they break instead), and the star jewel stays.
    breakEffect(i, j);
}

void Editor::DestroyAround(Vec2 PosMap) {
    const int x = static_cast<int>(PosMap.x), y = static_cast<int>(PosMap.y);
    for (int i = x - 1; i <= x + 1; ++i)
        for (int j = y - 1; j <= y + 1; ++j)
            if (BoardGrid<int>::inside(i, j)) DestroyPosition(i, j);
}

void Editor::RowLighting(Vec2 PosMap) {
    const int y = static_cast<int>(PosMap.y);
    for (int x = 0; x < kBoardCols; ++x) {
        DestroyPosition(x, y);
        cellprocess(x, y);
    }
}

void Editor::ColumnLighting(Vec2 PosMap) {
    const int x = static_cast<int>(PosMap.x);
    for (int y = 0; y < kBoardRows; ++y) {
        DestroyPosition(x, y);
        cellprocess(x, y);
    }
}

void Editor::cellprocess(int x, int y) {
    const int dx[] = {0, 1, 0, -1};
    const int dy[] = {1, 0, -1, 0};
    for (int k = 0; k < 4; ++k) {
        const int nx = x + dx[k], ny = y + dy[k];
        if (BoardGrid<int>::inside(nx, ny) && CellScript::map(nx, ny) >= kFirstEffectCode) breakEffect(nx, ny);
    }
}

Routine Editor::DestroyAllType(ObjRef obj) {
    GameObject* o = obj.get();
    Jewel* swapped = o ? o->GetComponent<Jewel>() : nullptr;
    if (!swapped) co_return;
    const int t = swapped->type;
    down = true;
    if (MapLoader::Mode == 1) Menu::isRun = false;
    // Column by column, bottom to top; jewels of the kind that fall into cells not yet visited are
    // met as well.
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            Jewel* g = JewelSpawn::jewelAt(x, y);
            if (!g || g->type != t || g->isMove) continue;
            if (CellScript::map(x, y) >= kFirstEffectCode) breakEffect(x, y);
            else g->Destroying();
            Effect::LightingPoint(g->gameObject()->worldPosition(), g->effectTemplate(5));
            co_await wait(0.3f);
        }
    }
    down = false;
    // A sweep that outlasts the end of the play does not start the bar again.
    if (!Menu::ended()) Menu::isRun = true;
}

void Editor::LightingRandomPoint() {
    ++strikes;
    Jewel* g = nullptr;
    // Classic mode always strikes through RandomPoint. The count of cells still to clear belongs to
    // level mode and classic play never sets it, so it would only say what the last level play left
    // behind; classic cells keep their Type, so every classic cell stays a target.
    if (MapLoader::Mode == 1 && MapLoader::CellNotEmpty < 1) {
        const Vec2 p = RandomStarWinPosLower();
        if (p == kNone) return;
        g = JewelSpawn::jewelAt(static_cast<int>(p.x), static_cast<int>(p.y));
        if (!g) return;
        g->Destroying();
    } else {
        const Vec2 p = RandomPoint();
        if (p == kNone) return;
        const int x = static_cast<int>(p.x), y = static_cast<int>(p.y);
        g = JewelSpawn::jewelAt(x, y);
        if (!g) return;
        Cell* c = CellScript::cellAt(x, y);
        if (c && c->Type >= kFirstEffectCode) c->RemoveCellEffect();
        else g->Destroying();
    }
    ++strikeHits;
    Effect::LightingPoint(g->gameObject()->worldPosition(), g->effectTemplate(5));
}

Vec2 Editor::RandomPoint() {
    std::vector<Vec2> layered, effected;
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = 0; y < kBoardRows; ++y) {
            const int code = CellScript::map(x, y);
            const Cell* c = CellScript::cellAt(x, y);
            if (!c) continue;
            if (code > kHole && code <= kMostLayers && c->Type >= 1) layered.emplace_back(x, y);
            if (code > kMostLayers && c->Type >= kFirstEffectCode) effected.emplace_back(x, y);
        }
    }
    // Lock and ice first, each at most once; then cells that still have layers, with repeats.
    for (int pick = 0; pick < 62; ++pick) {
        Vec2 p;
        if (!effected.empty()) {
            const int k = Random::Range(0, static_cast<int>(effected.size()));
            p = effected[k];
            effected.erase(effected.begin() + k);
        } else if (!layered.empty()) {
            p = layered[Random::Range(0, static_cast<int>(layered.size()))];
        } else {
            break;
        }
        const Jewel* j = JewelSpawn::jewelAt(static_cast<int>(p.x), static_cast<int>(p.y));
        if (j && !j->isMove) return p;
    }
    return kNone;
}

Vec2 Editor::RandomStarWinPosLower() {
    GameObject* star = MapLoader::starwin.get();
    const Jewel* s = star ? star->GetComponent<Jewel>() : nullptr;
    if (!s) return kNone;
    const int sx = static_cast<int>(s->PosMap.x), sy = static_cast<int>(s->PosMap.y);
    if (!BoardGrid<int>::inside(sx, sy)) return kNone;
    std::vector<Vec2> below;
    for (int y = 0; y < sy; ++y)
        if (CellScript::map(sx, y) > kHole) below.emplace_back(sx, y);
    if (below.empty()) return kNone;
    return below[Random::Range(0, static_cast<int>(below.size()))];
}

void Editor::addLighting() {
    for (int attempt = 0; attempt < 63; ++attempt) {
        const int x = Random::Range(0, kBoardCols);
        const int y = Random::Range(0, kBoardRows);
        if (CellScript::map(x, y) <= kHole) continue;
        Jewel* j = JewelSpawn::jewelAt(x, y);
        if (!j || !isColourType(j->type) || j->PowerUp != kNoPower) continue;
        j->PowerUp = Random::Range(kRowLightning, kColumnLightning + 1);
        Effect::SpawnSet(j->gameObject(), j->effectTemplate(6), j->PowerUp);
        return;
    }
}

int Editor::MinCell(int x) {
    if (x < 0 || x >= kBoardCols) return -1;
    for (int y = 0; y < kBoardRows; ++y)
        if (CellScript::map(x, y) > kHole) return y;
    return -1;
}

void Editor::describeStatics(FieldVisitor& v) {
    v.field("down", down);
    v.field("strikes", strikes);
    v.field("strikeHits", strikeHits);
}
