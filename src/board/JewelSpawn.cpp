#include "board/JewelSpawn.h"

#include <string>
#include <vector>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "engine/Api.h"
#include "play/Effect.h"
#include "play/MapLoader.h"

using namespace engine;

namespace {

const bool registered = (StaticFields::Register("JewelSpawn", &JewelSpawn::describeStatics), true);

// The sprite the jewel template's "Render" child shows in the next copies.
void setTemplateSprite(GameObject* templ, const Sprite& sprite) {
    if (!templ) return;
    if (auto* render = templ->FindChild("Render"))
        if (auto* sd = render->GetComponent<SpriteDisplay>()) sd->sprite = sprite;
}

}  // namespace

void JewelSpawn::Awake() {
    spawnStart = true;
    JewelList = BoardGrid<ObjRef>{};
    posX.fill(0);
    sp = Supporter();
}

void JewelSpawn::Update() {
    if (isRespawn) {
        isRespawn = false;
        Respawn();
    }
}

int JewelSpawn::RandomJewel() { return Random::Range(0, MapLoader::Mode == 1 ? kLevelColours : kClassicColours); }

void JewelSpawn::clearBoard() {
    // The star jewel is re-created where it stood, so its place is taken before it goes.
    if (auto* star = MapLoader::starwin.get())
        if (auto* j = star->GetComponent<Jewel>()) pendingStar = j->PosMap;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y) {
            if (auto* obj = JewelList(x, y).get()) Object::Destroy(obj);
            JewelList(x, y).reset();
        }
}

void JewelSpawn::Respawn() {
    clearBoard();
    StartGameSpawn(CellScript::map);
}

void JewelSpawn::StartGameSpawn(const BoardGrid<int>& map) {
    // A board without a possible move is emptied and filled again. A board map on which no move can
    // ever exist would go on for ever, so after kMaxFills fills the level is given up as broken.
    for (int fill = 1;; ++fill) {
        fillOnce(fill == 1 ? map : CellScript::map);
        sp.SetVirtualJewel();
        if (sp.MoveSupportPiece()[0]) return;
        if (fill >= kMaxFills) {
            giveUp();
            return;
        }
        clearBoard();
    }
}

void JewelSpawn::fillOnce(const BoardGrid<int>& map) {
    Vec2 starPos = pendingStar;
    pendingStar = Vec2(-1, -1);
    if (auto* star = MapLoader::starwin.get())
        if (auto* j = star->GetComponent<Jewel>()) starPos = j->PosMap;
    const int sx = static_cast<int>(starPos.x), sy = static_cast<int>(starPos.y);

    // The position given on the command line serves the first fill only.
    std::optional<BoardGrid<int>> preset = std::move(startBoard);
    startBoard.reset();

    GameObject* templ = JewelTemplate.get();
    for (int x = 0; x < kBoardCols; ++x) {
        for (int y = kBoardRows - 1; y >= 0; --y) {
            const int code = map(x, y);
            if (code <= kHole) continue;
            const bool isStar = x == sx && y == sy;
            const int given = preset ? (*preset)(x, y) : -1;
            // 99 in a start position is no star: the star only comes from the play itself. A power
            // given with a jewel is held in the hundreds.
            const int t = given >= 0 && given != kStarJewel ? given % 100 : RandomJewel();
            const int givenPower = given >= 100 ? given / 100 : 0;
            const bool colourBomb = t == kColourBomb;
            Sprite look;
            if (!isStar && !colourBomb && t >= 0 && t < static_cast<int>(JewelSprites.size())) look = JewelSprites[t];
            setTemplateSprite(templ, look);

            GameObject* copy = Object::Instantiate(templ, parent.get());
            if (!copy) return;
            copy->localPosition = Vec3(static_cast<float>(x), static_cast<float>(y + 11), -1);
            auto* jewel = copy->GetComponent<Jewel>();
            if (jewel) {
                jewel->type = t;
                jewel->PosMap = Vec2(static_cast<float>(x), static_cast<float>(y));
                jewel->baseY = static_cast<float>(y);
            }
            if (colourBomb && jewel && !isStar) {
                jewel->PowerUp = kColourBomb;
                if (auto* render = jewel->render())
                    if (auto* sd = render->GetComponent<SpriteDisplay>()) sd->enabled = false;
                Effect::SpawnType9(jewel->effectTemplate(1), copy);
            }
            if (givenPower && jewel && !isStar && !colourBomb) givePower(*jewel, givenPower);
            if (isStar && jewel) {
                jewel->type = kStarJewel;
                jewel->PowerUp = kStarJewel;
                Effect::SpawnStarWin(copy, star.get(), true);
                if (auto* visual = Object::Find("StarWin(Clone)"); visual && visual->childCount() > 0)
                    if (auto* an = visual->GetChild(0)->GetComponent<Animator>()) an->SetEnabled(true);
                MapLoader::starwin = ObjRef(copy);
            }
            JewelList(x, y) = ObjRef(copy);
            // The first lock of a column from the top holds its jewel and keeps the cells below empty.
            if (code >= kFirstEffectCode && CellScript::followsLockRule(code)) break;
        }
    }
}

void JewelSpawn::givePower(Jewel& jewel, int power) {
    // The same looks the play gives them: a bomb from a run of four, lightning from the combo gift,
    // a clock from a refill.
    jewel.PowerUp = power;
    if (power == kBombPower) Effect::SpawnEnchan(jewel.effectTemplate(0), jewel.gameObject());
    else if (power == kRowLightning || power == kColumnLightning)
        Effect::SpawnSet(jewel.gameObject(), jewel.effectTemplate(6), power);
    else if (power == kClockPower) Effect::SpawnClock(clock.get(), jewel.gameObject(), Vec3(0, 0, 0));
}

void JewelSpawn::giveUp() {
    CellScript::leaveBrokenLevel("level file \"Maps/" + MapLoader::MapPlayer.name() +
                                 "\": no move was possible after " + std::to_string(kMaxFills) +
                                 " fills of its board; the play cannot start");
}

void JewelSpawn::Spawn(int x, int y) {
    const int t = RandomJewel();
    Sprite look;
    if (t >= 0 && t < static_cast<int>(JewelSprites.size())) look = JewelSprites[t];
    setTemplateSprite(JewelTemplate.get(), look);

    GameObject* copy = Object::Instantiate(JewelTemplate.get(), parent.get());
    if (!copy) return;
    auto* jewel = copy->GetComponent<Jewel>();
    if (jewel) jewel->isMove = true;
    JewelList(x, y) = ObjRef(copy);
    copy->localPosition = Vec3(static_cast<float>(x), static_cast<float>(posX[x] + 11), -1);
    if (jewel) jewel->type = t;
    // One refill jewel in a hundred carries a clock in level mode.
    if (Random::Range(0, 100) == 83 && MapLoader::Mode == 1) {
        Effect::SpawnClock(clock.get(), copy, Vec3(0, 0, 0));
        if (jewel) jewel->PowerUp = kClockPower;
    }
    posX[x] += 1;
    if (jewel) {
        jewel->PosMap = Vec2(static_cast<float>(x), static_cast<float>(y));
        jewel->baseY = static_cast<float>(y);
    }
}

void JewelSpawn::SpawnJe() {
    if (!spawnStart) return;
    const BoardGrid<int>& map = CellScript::map;
    for (int x = 0; x < kBoardCols; ++x) {
        posX[x] = 0;
        // New jewels only come in above the highest lock of the column.
        int start = 0;
        for (int y = kBoardRows - 1; y >= 0; --y)
            if (CellScript::followsLockRule(map(x, y))) {
                start = y + 1;
                break;
            }
        for (int y = start; y < kBoardRows; ++y) {
            if (map(x, y) <= kHole) continue;
            auto* obj = JewelList(x, y).get();
            auto* j = obj ? obj->GetComponent<Jewel>() : nullptr;
            if (!obj || (j && j->isDestroy)) Spawn(x, y);
        }
    }
}

void JewelSpawn::describe(FieldVisitor& v) {
    v.ref("JewelTemplate", JewelTemplate);
    v.ref("parent", parent);
    v.ref("clock", clock);
    v.ref("star", star);
    v.field("pendingStar", pendingStar);
}

void JewelSpawn::describeStatics(FieldVisitor& v) {
    v.field("spawnStart", spawnStart);
    v.field("isRespawn", isRespawn);
    std::vector<int> columns(posX.begin(), posX.end());
    v.field("posX", columns);
    v.grid("JewelList", JewelList.data(), kBoardCols, kBoardRows);
    if (startBoard) v.grid("startBoard", startBoard->data(), kBoardCols, kBoardRows);
}

Jewel* JewelSpawn::jewelAt(int x, int y) {
    if (!BoardGrid<int>::inside(x, y)) return nullptr;
    GameObject* o = JewelList(x, y).get();
    return o ? o->GetComponent<Jewel>() : nullptr;
}
