#include "play/Menu.h"

#include <string>

#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("Menu", &Menu::describeStatics), true);

constexpr float kFullBar = 28.2f;          // bar scale x of a full bar
constexpr float kBarPerScore = 0.00564f;   // classic mode: 28.2 / 5000

void setBarScale(const std::vector<ObjRef>& bar, float x) {
    if (bar.size() < 2) return;
    if (auto* b = bar[1].get()) b->localScale = {x, 1.0f, 0.2f};
}

void showObject(const ObjRef& obj) {
    if (auto* o = obj.get()) o->SetActive(true);
}

std::int64_t storedClassicBest() {
    try {
        return std::stoll(Settings::GetString("ClassicHightScore", "0"));
    } catch (const std::exception&) {
        return 0;
    }
}
}  // namespace

Menu* Menu::onTop() {
    GameObject* top = Object::Find("top");
    return top ? top->GetComponent<Menu>() : nullptr;
}

void Menu::Start() {
    onetime = false;
    // Every play starts with its clock stopped, whatever the last play left (a pause shown a
    // second time, then "restart"): it runs from 5 s on, as in a fresh start.
    isRun = false;
    if (MapLoader::Mode == 1) {
        value = kFullBar / MapLoader::time;
    } else {
        setBarScale(TimeBar, 0.0f);
        value = kBarPerScore;
        scorebar = 0;
    }
    StartCoroutine(wait());
}

void Menu::Update() {
    // Once the play has ended the bar stands still for good: no second loss, no classic level-up
    // behind an end screen, whoever sets isRun again.
    if (ended()) return;
    if (isRun && MapLoader::Mode == 1) timeCountdown();
    if (isRun && MapLoader::Mode == 0) ScoreInc();
}

Routine Menu::wait() {
    co_await engine::wait(5.0f);
    isRun = true;
}

void Menu::timeCountdown() {
    // The bar shows the time before this frame's decrease.
    setBarScale(TimeBar, value * MapLoader::time);
    MapLoader::time -= Time::deltaTime();
    if (MapLoader::time <= 0 && !IsWin) {
        isRun = false;
        showObject(LoseUI);
        IsLose = true;
        if (auto* s = Sound::get()) s->fail();
    }
}

void Menu::ScoreInc() {
    if (scorebar <= LevelUpScore) {
        setBarScale(TimeBar, value * static_cast<float>(scorebar));
    } else if (!onetime) {
        onetime = true;
        StartCoroutine(ClassicUplevel());
    }
}

void Menu::Win() {
    if (ended()) return;
    if (auto* s = Sound::get()) s->pass();
    isRun = false;
    showObject(WinUI);
    IsWin = true;
}

void Menu::timeinc(float _time) {
    if (!IsLose) StartCoroutine(inctimepersecond(_time));
}

Routine Menu::inctimepersecond(float _time) {
    // Small steps of 0.4 s; a bonus never lifts the time more than one step above the ceiling.
    float r = _time;
    const float d = 0.4f;
    while (r > 0) {
        co_await engine::wait(0.01f);
        if (MapLoader::time < MapLoader::TIMEPLAYER) MapLoader::time += d;
        r -= d;
    }
}

void Menu::scoreinc(std::int64_t _score) { StartCoroutine(incscorepersecond(_score)); }

Routine Menu::incscorepersecond(std::int64_t _score) {
    std::int64_t r = _score;
    while (r > 0) {
        co_await engine::wait(0.02f);
        if (scorebar <= LevelUpScore) scorebar += 1;
        r -= 1;
    }
}

Routine Menu::ClassicUplevel() {
    JewelSpawn::spawnStart = false;
    Touch::supportTimeRp = 5.0f;
    for (int x = 0; x < kBoardCols; ++x)
        for (int y = 0; y < kBoardRows; ++y)
            if (auto* obj = JewelSpawn::JewelList(x, y).get())
                if (auto* jewel = obj->GetComponent<Jewel>()) jewel->Destroying();
    co_await engine::wait(1.5f);

    Player next;
    next.HightScore = storedClassicBest();
    next.Level = MapLoader::MapPlayer.Level + 1;
    next.Name = "classic";
    next.UnLocked = true;
    next.Stars = 0;
    MapLoader::MapPlayer = next;
    MapLoader::Mode = 0;
    // The score is left as it is: the classic game runs on into the next level.
    SceneManager::LoadScene(GlobalConsts::SCENE_PLAY);
}

void Menu::describe(FieldVisitor& v) {
    v.refs("TimeBar", TimeBar);
    v.field("value", value);
    v.ref("WinUI", WinUI);
    v.ref("LoseUI", LoseUI);
    v.field("onetime", onetime);
}

void Menu::describeStatics(FieldVisitor& v) {
    v.field("isRun", isRun);
    v.field("IsWin", IsWin);
    v.field("IsLose", IsLose);
    v.field("scorebar", scorebar);
}
