#include "play/MapLoader.h"

#include <string>

#include "board/CellScript.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "input/Touch.h"
#include "play/Effect.h"
#include "play/Menu.h"
#include "progress/StoredSettings.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("MapLoader", &MapLoader::describeStatics), true);

constexpr float kBannerLife = 2.0f;
constexpr float kGoalCardLife = 3.4f;  // until the jewels have fallen in
}  // namespace

void MapLoader::Awake() {
    time = TIMEPLAYER;
    // The score label is right from the first frame drawn: a classic level goes on from the score
    // the last one reached, a level starts from nothing.
    if (!TextMenu.empty() && TextMenu[0]) TextMenu[0]->text = std::to_string(Mode == 0 ? score : 0);
}

void MapLoader::Start() {
    // Without a board (a broken level file) the play never starts.
    if (CellScript::mapFailed) return;
    StartCoroutine(setup());
}

Routine MapLoader::setup() {
    Time::setTimeScale(1);
    Touch::supportTime = 7.5f;
    if (Mode == 1) {
        // Classic mode keeps its score and star state from one classic level to the next.
        starwin.reset();
        score = 0;
        Starwin = false;
    }
    Menu::IsWin = false;
    Touch::isPause = false;
    Menu::IsLose = false;
    Effect::SetCount = 0;
    Effect::bonusLighting = 0;
    setbackground();
    setLvlabel();
    showGoal();

    co_await wait(1.5f);
    CellScript::movedone = false;  // the board slides in

    co_await wait(1.8f);
    JewelSpawn::isRespawn = true;  // filled on the spawner's next frame
    if (auto* process = gameObject()->GetComponent<Process>()) process->enabled = true;
}

void MapLoader::setbackground() {
    int index = 1;
    if (Mode == 1) {
        // Level files are named after their world: "2NN" plays on the second background. A name
        // that does not start with a usable digit plays on the first.
        const std::string& name = MapPlayer.name();
        const int d = name.empty() ? -1 : name[0] - '0';
        if (d >= 1 && d <= static_cast<int>(BackGroundSprite.size())) index = d;
    } else {
        index = Random::Range(1, 4);
    }
    if (index - 1 < static_cast<int>(BackGroundSprite.size()))
        if (auto* bg = BackGround.get()) bg->sprite = BackGroundSprite[index - 1];
}

void MapLoader::setLvlabel() {
    const int L = MapPlayer.Level;
    // Every world of 99 levels is numbered 1 to 99.
    const int v = L <= 99 ? L : L <= 198 ? L - 99 : L - 198;

    if (TextMenu.size() > 1 && TextMenu[1]) TextMenu[1]->text = std::to_string(MapPlayer.HightScore);
    if (TextMenu.size() > 2 && TextMenu[2]) TextMenu[2]->text = std::to_string(v);

    if (lv.size() < 2 || !lv[0] || !lv[1]) return;
    // The banner has two digits; a classic level number of 100 or more shows its last two.
    const int shown = ((v % 100) + 100) % 100;
    GameObject* number = lv[1].get();
    auto setDigit = [&](int child, int digit) {
        if (child >= number->childCount() || digit >= static_cast<int>(numbersprite.size())) return;
        if (auto* sd = number->GetChild(child)->GetComponent<SpriteDisplay>()) sd->sprite = numbersprite[digit];
    };
    setDigit(0, shown / 10);
    setDigit(1, shown % 10);

    Object::Destroy(Object::Instantiate(lv[0].get()), kBannerLife);
    Object::Destroy(Object::Instantiate(lv[1].get()), kBannerLife);
}

void MapLoader::showGoal() {
    // Under the level banner while the board slides in, before the clock runs: what the level asks.
    const std::size_t card = Mode == 1 ? 0 : 1;
    if (card < GoalCard.size() && GoalCard[card])
        Object::Destroy(Object::Instantiate(GoalCard[card].get()), kGoalCardLife);
}

void MapLoader::Scoreupdate() {
    if (!TextMenu.empty() && TextMenu[0]) TextMenu[0]->text = std::to_string(score);
}

void MapLoader::ShowBest(std::int64_t best) {
    GameObject* screen = Object::Find("Screen");
    auto* loader = screen ? screen->GetComponent<MapLoader>() : nullptr;
    if (loader && loader->TextMenu.size() > 1 && loader->TextMenu[1]) loader->TextMenu[1]->text = std::to_string(best);
}

void MapLoader::NewClassicGame(int level) {
    Player record;
    record.Level = level;
    record.Name = "classic";
    record.UnLocked = true;
    record.Stars = 0;
    record.HightScore = StoredSettings::ClassicHightScore();
    MapPlayer = record;
    Mode = 0;
    score = 0;
}

void MapLoader::describe(FieldVisitor& v) {
    v.ref("BackGround", BackGround);
    v.refs("TextMenu", TextMenu);
    v.refs("lv", lv);
    v.refs("GoalCard", GoalCard);
}

void MapLoader::describeStatics(FieldVisitor& v) {
    v.field("Mode", Mode);
    describePlayer(v, "MapPlayer", MapPlayer);
    v.field("TIMEPLAYER", TIMEPLAYER);
    v.field("time", time);
    v.field("score", score);
    v.field("CellNotEmpty", CellNotEmpty);
    v.field("Starwin", Starwin);
    v.ref("starwin", starwin);
}
