#include "play/WinUI.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "board/Editor.h"
#include "engine/Api.h"
#include "menus/Sound.h"
#include "play/MapLoader.h"
#include "progress/DataLoader.h"
#include "progress/WinSave.h"
#include "scenes/GlobalConsts.h"

using namespace engine;

namespace {
constexpr float kCountTime = 1.0f;     // the numbers count up over this long
constexpr float kFirstStar = 0.35f;    // the first star lands this long after the screen opens
constexpr float kStarSpacing = 0.4f;   // and each further one this long after the previous

void setText(const std::vector<Ref<TextLabel>>& labels, std::size_t i, std::int64_t value) {
    if (i < labels.size() && labels[i]) labels[i]->text = std::to_string(value);
}
}  // namespace

std::int64_t WinUI::timeBonus(float secondsLeft) {
    return 500 * static_cast<std::int64_t>(std::max(0.0f, std::trunc(secondsLeft)));
}

int WinUI::starsFor(std::int64_t s) { return s <= 60000 ? 1 : s <= 80000 ? 2 : 3; }

void WinUI::Start() {
    Editor::down = true;
    const std::int64_t b = timeBonus(MapLoader::time);
    score = MapLoader::score + b;
    const std::int64_t oldBest = MapLoader::MapPlayer.HightScore;
    best = std::max(oldBest, score);
    setStar(score);
    SavePlayer();
    StartCoroutine(countUp(score, oldBest, best, b));
    // The top bar behind the panel shows the same best score as the panel.
    MapLoader::ShowBest(best);
}

// The best score starts from the old best, so a new record visibly climbs past it.
Routine WinUI::countUp(std::int64_t finalScore, std::int64_t oldBest, std::int64_t best, std::int64_t bonus) {
    for (float t = 0; t < kCountTime; t += Time::deltaTime()) {
        const float k = 1 - (1 - t / kCountTime) * (1 - t / kCountTime);  // eases out
        auto part = [k](std::int64_t from, std::int64_t to) {
            return from + static_cast<std::int64_t>(std::llround(static_cast<double>(to - from) * k));
        };
        setText(text, 0, part(0, finalScore));
        setText(text, 1, part(oldBest, best));
        setText(text, 2, part(0, bonus));
        co_await next_frame();
    }
    setText(text, 0, finalScore);
    setText(text, 1, best);
    setText(text, 2, bonus);
}

void WinUI::Update() {
    if (BackKeyToMenu()) return;
    PressAndRelease();
}

int WinUI::setStar(std::int64_t s) {
    stars = starsFor(s);
    StartCoroutine(arriveStars(stars));
    return stars;
}

Routine WinUI::arriveStars(int n) {
    co_await wait(kFirstStar);
    for (int i = 0; i < n && i < static_cast<int>(star.size()); ++i) {
        if (GameObject* place = star[i].get()) spawnStar(place->localPosition);
        if (auto* s = Sound::get()) s->star();
        co_await wait(kStarSpacing);
    }
}

void WinUI::spawnStar(Vec3 position) {
    GameObject* templ = goldStar.get();
    GameObject* parent = StarParent.get();
    if (!templ || !parent) return;
    GameObject* copy = Object::Instantiate(templ, parent);
    copy->localPosition = {position.x + 1, position.y, -0.2f};
    copy->localScale = {1, 1, 1};
}

void WinUI::SavePlayer() {
    Player& played = MapLoader::MapPlayer;
    const int L = played.Level;
    if (MapLoader::Mode != 1 || L < 1 || L > DataLoader::kLevels) return;

    const WinSave saved = WinSave::Save(played, score, stars);
    if (saved.outcome == WinSave::Outcome::NoSavedList) {
        Log::Error("the result of level " + std::to_string(L) + " is not saved: there is no saved level list");
        return;
    }
    if (saved.outcome == WinSave::Outcome::OtherLevelFile) {
        Log::Info("level file \"" + played.name() + "\" is not level " + std::to_string(L) +
                  " of the saved list; its result is not saved");
        return;
    }
    // The best shown is the best saved, which another copy of the game may have raised meanwhile.
    best = std::max(best, saved.won.HightScore);
    auto& data = DataLoader::DataPlayer;
    if (L - 1 < static_cast<int>(data.size())) data[L - 1] = saved.won;
    if (!saved.next) {
        played = saved.won;
        return;
    }
    if (L < static_cast<int>(data.size())) data[L].UnLocked = true;
    wonLevel = saved.won;
    MapLoader::MapPlayer = *saved.next;
    nextLevel = true;
}

void WinUI::ButtonAction(const std::string& buttonname) {
    if (buttonname == "menu") {
        StartCoroutine(waittodo(0, 1, 0));
        MenuReturn();
    } else if (buttonname == "restart") {
        // The level just won, again, for more stars: the save has already moved the play on to
        // the next level, which is what "next" is for.
        StartCoroutine(waittodo(1, 3, 2));
        if (nextLevel) MapLoader::MapPlayer = wonLevel;
        AdvertisementFirst(GlobalConsts::SCENE_PLAY);
    } else if (buttonname == "next") {
        StartCoroutine(waittodo(2, 5, 4));
        NextGame();
    }
}

void WinUI::holdeffect(const std::string& nameobj) {
    if (buttonIndex(nameobj) < 0) return;
    ScreenButtons::holdeffect(nameobj);
    if (auto* s = Sound::get()) s->click();
}

void WinUI::NextGame() {
    // After the last level there is no next one: home.
    if (MapLoader::MapPlayer.Level == DataLoader::kLevels && !nextLevel) {
        SceneManager::LoadScene(GlobalConsts::SCENE_HOME);
        return;
    }
    AdvertisementFirst(GlobalConsts::SCENE_PLAY);
}

void WinUI::describe(FieldVisitor& v) {
    ScreenButtons::describe(v);
    v.refs("text", text);
    v.refs("star", star);
    v.ref("goldStar", goldStar);
    v.ref("StarParent", StarParent);
    v.field("score", score);
    v.field("best", best);
    v.field("nextLevel", nextLevel);
}
