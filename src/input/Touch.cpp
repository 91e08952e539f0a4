#include "input/Touch.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "board/BoardCodes.h"
#include "board/CellScript.h"
#include "board/Editor.h"
#include "board/Jewel.h"
#include "board/JewelController.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "input/GreedyBot.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "progress/StoredSettings.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("Touch", &Touch::describeStatics), true);

constexpr float kCooldown = 0.2f;        // input lock after every swap attempt
constexpr float kHeldShowTime = 3.0f;    // show timer while a jewel is selected
constexpr float kSearchAfterSwap = 1.5f; // search timer after a swap attempt
constexpr float kSearchAfterStart = 5.0f;
constexpr int kRestState = 100;
constexpr int kHintState = 101;

Jewel* jewelOf(GameObject* obj) { return obj ? obj->GetComponent<Jewel>() : nullptr; }

bool isJewelName(const GameObject* obj) { return obj && obj->name.find("Jewel") != std::string::npos; }

void setRenderState(GameObject* jewel, int state) {
    if (!jewel) return;
    if (auto* render = jewel->FindChild("Render"))
        if (auto* anim = render->GetComponent<Animator>()) anim->SetInteger("state", state);
}

// Drops one entry equal to `p`, if there is one.
void removeOne(std::vector<Vec2>& list, const Vec2& p) {
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == p) {
            list.erase(it);
            return;
        }
}

Vec2 wholePos(const Vec2& p) { return {std::trunc(p.x), std::trunc(p.y)}; }

void playSound(void (Sound::*effect)()) {
    if (auto* s = Sound::get()) (s->*effect)();
}

// Something on the board still falls, slides or is about to drop: it may yet hold a move.
bool boardInMotion() {
    if (Process::DropTimer > 0) return true;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (const Jewel* j = JewelSpawn::jewelAt(x, y); j && !j->atRest()) return true;
    return false;
}

std::string boardPos(const Vec2& p) {
    return std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
}

// Every swap attempt goes into the state dump: game time, the two board positions, the outcome.
void logSwap(const Vec2& p1, const Vec2& p2, const std::string& outcome) {
    char time[32];
    std::snprintf(time, sizeof time, "%.3f", Time::time());
    DumpLog::Record("swaps", std::string(time) + " " + boardPos(p1) + " " + boardPos(p2) + " " + outcome);
}
}  // namespace

void Touch::Awake() {
    sp = Supporter();
    playerBot = PlayerBot(Engine::current().config().seed);
    Editor::down = false;
    supportTimeRp = kSearchAfterStart;
    DumpLog::lists().try_emplace("swaps");  // a play's dumps always list its swap attempts
}

void Touch::Update() {
    // 1. The cooldown after a swap attempt.
    if (isMove) {
        if (clicktime > 0) clicktime -= Time::deltaTime();
        if (clicktime <= 0) {
            clicktime = kCooldown;
            isMove = false;
        }
    }

    // A selection whose jewel has moved or gone, or whose marker a hit took away, is over; so is
    // every selection once the play has ended.
    if ((ishold || JewelSelected) && selectionStale()) dropSelection();

    // 2. Selection and target. A selection outlives the release: drag onto a neighbour or tap it.
    if (TakesInput()) {
        if (Input::pointerDown() && !ishold && !JewelSelected) {
            Pointer = ObjRef(CheckTouch(Input::pointerPosition()));
            if (Pick(Pointer.get())) Pointer.reset();
            isCheck = false;
        }
        if (ishold) {
            // No hint while a jewel is selected.
            supportTime = kHeldShowTime;
            removeSupportEffect(SupportObj);
            // A jewel picked by key waits for the keys: the pointer resting over its neighbour is no
            // target until it moves.
            if (!Input::keysInUse()) {
                ObjPointer = ObjRef(CheckTouch(Input::pointerPosition()));
                auto* over = ObjPointer.get();
                // A target still on its way somewhere is not taken yet: swaps go between board positions.
                const Jewel* target = isJewelName(over) ? jewelOf(over) : nullptr;
                if (isJewelName(over) && over != JewelSelected.get() && !isCheck && (!target || target->atRest()))
                    Target(over);
            }
        }
    }

    // 3. The pause button.
    if (Input::pointerDown()) {
        auto* hit = CheckTouch(Input::pointerPosition());
        if (hit && hit->name == "pause" && !isPause && !Menu::ended()) {
            isPause = true;
            StartCoroutine(waittodopause(1, 0));
        }
    }

    // 4. The back key (and a gamepad's Start) pauses at once, without the button's look or sound; so
    // does the player looking away (the page hidden, the window left), so that the play waits for them.
    if ((Input::backPressed() || Input::startPressed() || Input::focusLost()) && !isPause && !Menu::ended()) {
        isPause = true;
        if (auto* ui = PauseUI.get()) ui->SetActive(true);
        Time::setTimeScale(0);
    }

    // 5. The hint timers; an ended play looks for no more moves.
    if (!Menu::ended()) SupposterTimeCountdown();

    // The demo bot plays a hint as soon as there is one and a player could swap it. A jewel a tap
    // left selected would hold it off for good: it lets go, as a player changing their mind does.
    // The player-speed bot takes no hint; its swap ends such a selection as any swap does.
    if (autoplayEnabled && autoplayPlayer) {
        playerBot.step(*this);
    } else if (autoplayEnabled && botMayPlay()) {
        if (ishold || JewelSelected) dropSelection();
        autoplay();
        // As a player's selection would, the move ends the hint, so the next search can run.
        removeSupportEffect(SupportObj);
    }
}

bool Touch::TakesInput() const { return !Editor::down && !isMove && !Menu::ended(); }

bool Touch::Pick(GameObject* obj) {
    auto* jewel = isJewelName(obj) ? jewelOf(obj) : nullptr;
    if (!jewel || !jewel->atRest()) return false;
    JewelSelected = ObjRef(obj);
    selectedAt_ = jewel->PosMap;
    addSelectEffect(obj);
    ishold = true;
    return true;
}

std::string Touch::Target(GameObject* obj) {
    isCheck = true;
    JewelMatch = ObjRef(obj);
    lastAttempt_.clear();
    if (DistanceCheck(JewelSelected.get(), JewelMatch.get())) {
        WaitToBack(JewelSelected.get(), JewelMatch.get());
    } else {
        RemoveSelectEffect(JewelSelected.get());
        JewelSelected.reset();
        JewelMatch.reset();
        isCheck = false;
    }
    ishold = false;
    return lastAttempt_;
}

void Touch::Drop() { dropSelection(); }

bool Touch::selectionStale() const {
    const Jewel* jewel = jewelOf(JewelSelected.get());
    if (!jewel || !jewel->atRest() || jewel->PosMap != selectedAt_) return true;
    if (markerPlaced_ && !marker_) return true;
    return Menu::ended();
}

void Touch::dropSelection() {
    RemoveSelectEffect(JewelSelected.get());
    JewelSelected.reset();
    JewelMatch.reset();
    ishold = false;
    isCheck = false;
}

bool Touch::botMayPlay() const {
    const Jewel* a = jewelOf(SupportObj[0].get());
    const Jewel* b = jewelOf(SupportObj[1].get());
    return a && b && a->atRest() && b->atRest() && !Editor::down && !isMove && !isPause && !Menu::ended();
}

GameObject* Touch::CheckTouch(Vec3 mouseposition) {
    Vec3 world = Camera::ScreenToWorldPoint(mouseposition);
    return Physics2D::OverlapPoint(Vec2(world.x, world.y));
}

void Touch::addSelectEffect(GameObject* obj) {
    auto* jewel = jewelOf(obj);
    auto* templ = vienxanh.get();
    if (!jewel || !templ) return;
    Vec2 p = wholePos(jewel->PosMap);
    if (!BoardGrid<int>::inside(static_cast<int>(p.x), static_cast<int>(p.y))) return;
    auto* cell = CellScript::Cells(static_cast<int>(p.x), static_cast<int>(p.y)).get();
    if (!cell) return;
    RemoveSelectEffect(nullptr);  // one marker at a time
    auto* marker = Object::Instantiate(templ, cell);
    marker->name = templ->name;
    marker->localPosition = {0, 0, -1.1f};
    marker_ = ObjRef(marker);
    markerPlaced_ = true;
}

void Touch::RemoveSelectEffect(GameObject*) {
    // The marker goes from the cell it was put on, wherever its jewel has gone since.
    if (auto* marker = marker_.get()) Object::Destroy(marker);
    marker_.reset();
    markerPlaced_ = false;
}

bool Touch::Sweeps(int type1, int type2) {
    return (type1 == kColourBomb && type2 != kStarJewel) || (type2 == kColourBomb && type1 != kStarJewel);
}

bool Touch::DistanceCheck(GameObject* obj1, GameObject* obj2) {
    if (!obj1 || !obj2) return false;
    const float dx = std::fabs(obj1->localPosition.x - obj2->localPosition.x);
    const float dy = std::fabs(obj1->localPosition.y - obj2->localPosition.y);
    return dx < 2.0f && dy < 2.0f && dx - dy != 0;
}

void Touch::WaitToBack(GameObject* obj1, GameObject* obj2) {
    RemoveSelectEffect(obj1);
    supportTimeRp = kSearchAfterSwap;
    isMove = true;

    auto* j1 = jewelOf(obj1);
    auto* j2 = jewelOf(obj2);
    // The sweep's first step runs at once and may already have destroyed either jewel (the first
    // of its kind in the sweep's order): a jewel is destroyed once.
    auto destroyBoth = [&] {
        if (!j1->isDestroy) j1->Destroying();
        if (!j2->isDestroy) j2->Destroying();
    };
    const Vec2 p1 = j1 ? j1->PosMap : Vec2(-1, -1), p2 = j2 ? j2->PosMap : Vec2(-1, -1);
    if (j1 && j2 && Sweeps(j1->type, j2->type)) {
        logSwap(p1, p2, lastAttempt_ = "sweep");
        // The kind swept is that of the bomb's partner (of two bombs: the bombs).
        StartCoroutine(Editor::DestroyAllType(ObjRef(j1->type == kColourBomb ? obj2 : obj1)));
        JewelSwap(obj1, obj2);
        destroyBoth();
    } else if (j1 && j2) {
        const bool forward = BackChecker(obj1, obj2);
        const bool backward = BackChecker(obj2, obj1);
        if (forward || backward) {
            logSwap(p1, p2, lastAttempt_ = "swap");
            // The slide targets are the board positions the two jewels leave.
            JewelSwap(obj1, obj2);
            ListSwap(obj1, obj2);
            j1->JewelProcessing();
            j2->JewelProcessing();
        } else {
            logSwap(p1, p2, lastAttempt_ = "refused");
            // Refused: both nudge towards each other and come back; nothing changes places.
            j1->PlayMoveAnimation(p2);
            j2->PlayMoveAnimation(p1);
            playSound(&Sound::unSwap);
        }
    }

    ishold = false;
    JewelSelected.reset();
    JewelMatch.reset();
}

bool Touch::BackChecker(GameObject* obj1, GameObject* obj2) {
    auto* j1 = jewelOf(obj1);
    auto* j2 = jewelOf(obj2);
    if (!j1 || !j2) return false;
    const Vec2 p1 = wholePos(j1->PosMap);
    const Vec2 p2 = wholePos(j2->PosMap);
    const int t = j1->type;
    auto row = JewelController::RowChecker(t, static_cast<int>(p2.y), static_cast<int>(p2.x));
    auto col = JewelController::ColumnChecker(t, static_cast<int>(p2.x), static_cast<int>(p2.y));
    removeOne(row, p2);
    removeOne(col, p2);
    removeOne(row, p1);
    removeOne(col, p1);
    if (row.size() == 2 && !d_cheker(row)) row.clear();
    if (col.size() == 2 && !d_cheker(col)) col.clear();
    return row.size() >= 2 || col.size() >= 2;
}

bool Touch::d_cheker(const std::vector<Vec2>& r) {
    if (r.size() < 2) return false;
    return std::fabs(r[0].x - r[1].x) <= 2 && std::fabs(r[0].y - r[1].y) <= 2;
}

void Touch::ListSwap(GameObject* obj1, GameObject* obj2) {
    auto* j1 = jewelOf(obj1);
    auto* j2 = jewelOf(obj2);
    if (!j1 || !j2) return;
    const Vec2 p1 = wholePos(j1->PosMap);
    const Vec2 p2 = wholePos(j2->PosMap);
    const int x1 = static_cast<int>(p1.x), y1 = static_cast<int>(p1.y);
    const int x2 = static_cast<int>(p2.x), y2 = static_cast<int>(p2.y);
    if (!BoardGrid<int>::inside(x1, y1) || !BoardGrid<int>::inside(x2, y2)) return;
    auto& list = JewelSpawn::JewelList;
    list(x1, y1).reset();
    list(x2, y2).reset();
    list(x1, y1) = ObjRef(obj2);
    list(x2, y2) = ObjRef(obj1);
    j1->PosMap = p2;
    j2->PosMap = p1;
}

void Touch::JewelSwap(GameObject* obj1, GameObject* obj2) {
    auto* j1 = jewelOf(obj1);
    auto* j2 = jewelOf(obj2);
    if (!j1 || !j2) return;
    // From board positions, not from where the jewels are drawn: a jewel whose last move has not
    // ended yet would otherwise slide off the board's grid.
    postmp = std::trunc(j1->PosMap.x);
    postmp1 = std::trunc(j2->PosMap.x);
    postmp3 = std::trunc(j1->PosMap.y);
    postmp4 = std::trunc(j2->PosMap.y);
    j1->X = postmp1;
    j2->X = postmp;
    j1->Y = postmp4;
    j2->Y = postmp3;
}

void Touch::removeSupportEffect(std::array<ObjRef, 2>& obj) {
    for (auto& entry : obj) {
        if (auto* o = entry.get()) setRenderState(o, kRestState);
        entry.reset();
    }
}

void Touch::SupposterTimeCountdown() {
    if (Menu::isRun && supportTimeRp <= 0 && JewelSpawn::spawnStart)
        Supposter();
    else if (Menu::isRun)
        supportTimeRp -= Time::deltaTime();

    if (supportTime > 0 && Menu::isRun) {
        isSP = false;
        supportTime -= Time::deltaTime();
        return;
    }
    if (!isSP && Menu::isRun) {
        isSP = true;
        if (SupportObj[0] && SupportObj[1]) {
            setRenderState(SupportObj[0].get(), kHintState);
            setRenderState(SupportObj[1].get(), kHintState);
        }
    }
}

bool Touch::hintStands() {
    const Jewel* a = jewelOf(SupportObj[0].get());
    const Jewel* b = jewelOf(SupportObj[1].get());
    if (!a || !b || a->PosMap != hintAt_[0] || b->PosMap != hintAt_[1]) return false;
    // A colour bomb's pair stands as the finder gave it, whatever its partner.
    return a->type == kColourBomb || b->type == kColourBomb || BackChecker(SupportObj[0].get(), SupportObj[1].get()) ||
           BackChecker(SupportObj[1].get(), SupportObj[0].get());
}

void Touch::Supposter() {
    if (hintStands()) return;
    // A pair that has lost a jewel, or whose jewels have moved or lost their run since, is no move
    // any more: without a new search, a board left with no move would never be filled anew.
    removeSupportEffect(SupportObj);
    sp.SetVirtualJewel();
    SupportObj = sp.MoveSupportPiece();
    for (int i = 0; i < 2; ++i)
        if (const Jewel* j = jewelOf(SupportObj[i].get())) hintAt_[i] = j->PosMap;
    if (SupportObj[0]) return;
    // Only a still board is judged to have no move: jewels on their way may yet make one.
    if (boardInMotion()) return;
    if (MapLoader::Mode == 1) {
        StartCoroutine(waitnomove());
        supportTimeRp = kSearchAfterStart;
    } else {
        Menu::IsLose = true;
        if (auto* ui = LoseUI.get()) ui->SetActive(true);
        if (auto* ui = PlayingUI.get()) ui->SetActive(false);
        playSound(&Sound::fail);
    }
}

Routine Touch::waitnomove() {
    RemoveSelectEffect(JewelSelected.get());
    Editor::down = true;
    Menu::isRun = false;
    if (auto* templ = nomove.get()) {
        auto* sign = Object::Instantiate(templ);
        Object::Destroy(sign, 2.5f);
    }
    co_await engine::wait(2.5f);
    JewelSpawn::isRespawn = true;
    co_await engine::wait(1.0f);
    // A play that ended meanwhile (the re-created star landing on its lowest cell) stays ended.
    if (!Menu::ended()) Menu::isRun = true;
    Editor::down = false;
}

Routine Touch::waittodopause(int sprite, int sprite1) {
    auto showSprite = [this](int index) {
        auto* button = pausebutton.get();
        if (!button || index < 0 || index >= static_cast<int>(pausesprite.size())) return;
        if (auto* display = button->GetComponent<SpriteDisplay>()) display->sprite = pausesprite[index];
    };
    playSound(&Sound::click);
    showSprite(sprite);
    co_await engine::wait(0.15f);
    showSprite(sprite1);
    // A play that has ended in the beat shows its end screen alone, with the clock running.
    if (Menu::ended()) {
        isPause = false;
        co_return;
    }
    if (auto* ui = PauseUI.get()) ui->SetActive(true);
    Time::setTimeScale(0);
}

void Touch::autoplay() {
    // The bot's move is a player's swap: the same run test and colour-bomb rules, the same
    // cooldown and search delay after it, so it never plays into a board still in motion. It
    // moves when the hint is ready, as a player who waits for the board to settle would.
    std::array<ObjRef, 2> move = SupportObj;
    if (autoplayGreedy)
        if (auto best = GreedyBot().choose(*this); best[0] && best[1]) move = best;
    if (move[0] && move[1]) WaitToBack(move[0].get(), move[1].get());
}

void Touch::classiclose() {
    StoredSettings::RaiseClassicHightScore(MapLoader::score);
    if (auto* ui = LoseUI.get()) ui->SetActive(true);
    if (auto* ui = PlayingUI.get()) ui->SetActive(false);
    playSound(&Sound::fail);
}

void Touch::describe(FieldVisitor& v) {
    v.ref("Pointer", Pointer);
    v.ref("ObjPointer", ObjPointer);
    v.ref("JewelSelected", JewelSelected);
    v.ref("JewelMatch", JewelMatch);
    v.ref("SupportObj", SupportObj[0], 0);
    v.ref("SupportObj", SupportObj[1], 1);
    v.field("postmp", postmp);
    v.field("postmp1", postmp1);
    v.field("postmp3", postmp3);
    v.field("postmp4", postmp4);
    v.field("isMove", isMove);
    v.field("ishold", ishold);
    v.field("isCheck", isCheck);
    v.field("isSP", isSP);
    v.field("clicktime", clicktime);
    v.ref("pausebutton", pausebutton);
    v.ref("PlayingUI", PlayingUI);
    v.ref("PauseUI", PauseUI);
    v.ref("LoseUI", LoseUI);
    v.ref("nomove", nomove);
    v.ref("vienxanh", vienxanh);
}

void Touch::describeStatics(FieldVisitor& v) {
    v.field("supportTime", supportTime);
    v.field("supportTimeRp", supportTimeRp);
    v.field("isPause", isPause);
    v.field("autoplayEnabled", autoplayEnabled);
    v.field("autoplayGreedy", autoplayGreedy);
    v.field("autoplayPlayer", autoplayPlayer);
}
