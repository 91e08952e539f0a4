// The play scene: the board with its cells and jewels, the top bar, the pause button, the
// win, lose and pause screens, the audio objects and every template the play copies from.
//
// World layout (the camera shows ten units of height, x -3..3 at 480 x 800; lower z is nearer):
//   background            z 10, stretched over the view
//   board cells           z -0.2 under the board root, jewels z -1 under the jewel parent
//   lock / ice            local z -1.2 under their cell
//   board frame           z -2.5 (in front of the jewels; its top band, with the goal line, hides
//                         those falling in, which are drawn only once they reach it)
//   top bar, pause        y 3.6..5.0 at 480 x 800, on a canvas at z -3 that keeps it at the top
//   banners, pop-ups      z -1.2 .. -5
//   win / lose / pause    z -8, their panels on a canvas
// On screens of another shape PlayLayout places the parts: the board and what shows over it shrink,
// the top bar fits the width (no larger than the board), and the board sits in the middle of the
// height the bar leaves.
#include <initializer_list>
#include <string>
#include <vector>

#include "board/BoardCodes.h"
#include "board/Cell.h"
#include "board/CellScript.h"
#include "board/Jewel.h"
#include "board/JewelSpawn.h"
#include "board/Process.h"
#include "engine/Api.h"
#include "input/BoardCursor.h"
#include "input/Touch.h"
#include "menus/BGScaler.h"
#include "menus/FocusRing.h"
#include "menus/MapScaler.h"
#include "play/EffectTimer.h"
#include "play/ElementCards.h"
#include "play/LoseUI.h"
#include "play/MapLoader.h"
#include "play/Menu.h"
#include "play/PlayHud.h"
#include "play/PauseUI.h"
#include "play/StarMove.h"
#include "play/WinUI.h"
#include "scenes/ElementCardLayout.h"
#include "scenes/GlobalConsts.h"
#include "scenes/PlayLayout.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// One board step in world units; the board container's scale.
constexpr float kStep = 0.814f;
// The board root's local x before and after the slide.
constexpr float kBoardStartX = 5.5f;
constexpr float kBoardRestX = -2.87f;
constexpr float kBoardCentreY = PlayLayout::kBoardCentreY;
constexpr float kBottomRowY = -3.856f;  // the middle of the board's bottom row at 480 x 800
// The middle of the board frame at 480 x 800, and of its top band, where the goal line is.
constexpr float kFrameY = (PlayLayout::kFrameTop + PlayLayout::kFrameBottom) / 2;
constexpr float kBandY = 3.41f;
// Jewels are drawn from the moment they are wholly behind the frame's top band: their middle (in
// board steps from the bottom row) half a jewel under the band's top edge.
constexpr float kDrawnFrom = (PlayLayout::kFrameTop - kBottomRowY) / kStep - 0.45f;

// A dimming backdrop over the whole screen, behind a panel. Its collider takes every tap that
// misses the panel's buttons, so nothing on the board under it can be picked.
void backdrop(GameObject* parent) {
    auto* d = spriteObject(parent, "backdrop", "fade", {0, 0, 0.5f});
    d->GetComponent<SpriteDisplay>()->color = {0, 0, 0, 0.55f};
    d->AddComponent<BoxCollider>();
    d->AddComponent<BGScaler>();
}

// What shows over the board shrinks and moves with it: `at` is its place over the board at 480 x 800.
GameObject* overBoard(GameObject* t, Vec3 at) {
    t->localPosition = PlayLayout::ofScreen().onBoard(at);
    t->AddComponent<MapScaler>();
    return t;
}

// ---------------------------------------------------------------- templates

GameObject* makeLockOrIce(Engine& eng, const std::string& name) {
    auto* t = eng.createTemplate(name);
    t->AddComponent<SpriteDisplay>()->sprite = name;
    animator(t, "cell_effect_break", false);
    // A lock's chain over each cell it keeps empty; the cell copies this hidden piece.
    if (name == "lock") spriteObject(t, "hold", "lock_hold", {0, 0, 0.05f})->SetActive(false);
    return t;
}

GameObject* makeCellTemplate(Engine& eng, GameObject* lock, GameObject* ice) {
    auto* t = eng.createTemplate("Cell");
    t->AddComponent<SpriteDisplay>()->sprite = "cell_classic";
    auto* cell = t->AddComponent<Cell>();
    cell->cellsprite.push_back("cell_classic");
    for (int i = 1; i <= kMostLayers; ++i) cell->cellsprite.push_back("cell_layer_" + std::to_string(i));
    cell->CellEffect = {ObjRef(lock), ObjRef(ice)};
    t->AddComponent<ClipPlayer>();
    return t;
}

GameObject* makeSimpleTemplate(Engine& eng, const std::string& name, const std::string& sprite,
                               const std::string& controller = "", Vec3 pos = {0, 0, 0}) {
    auto* t = eng.createTemplate(name);
    t->localPosition = pos;
    t->AddComponent<SpriteDisplay>()->sprite = sprite;
    if (!controller.empty()) animator(t, controller);
    return t;
}

// The looks of the special jewels, each with its idle motion. They sit on the jewel's "Render"
// child, in front of the jewel.
GameObject* makeBombMarker(Engine& eng) {
    auto* t = makeSimpleTemplate(eng, "BombMarker", "bomb_marker", "bomb_idle");
    // the spark at the tip of the fuse, in the marker's units (the play draws the marker at scale 2)
    animator(spriteObject(t, "spark", "bomb_spark", {0.217f, 0.217f, -0.01f}), "bomb_spark");
    return t;
}

GameObject* makeLightningMarker(Engine& eng) {
    // The play turns the marker by 110 degrees for a row and by 20 for a column; the bolt inside
    // turns 70 more, so it lies along the row or the column it clears.
    auto* t = eng.createTemplate("LightningMarker");
    auto* bolt = spriteObject(t, "bolt", "lightning_marker", {0, 0, 0});
    bolt->localRotation = 70;
    animator(bolt, "lightning_idle");
    return t;
}

GameObject* makeClockMarker(Engine& eng) {
    auto* t = makeSimpleTemplate(eng, "Clock", "clock");
    animator(spriteObject(t, "pointer", "clock_pointer", {0, 0, -0.01f}), "clock_sweep");
    return t;
}

// The score pop-up: the number's sprite sits on a "Render" child, in front of the board's frame so
// that numbers from the top row rise over it.
GameObject* makeNumberTemplate(Engine& eng) {
    auto* t = eng.createTemplate("Number");
    auto* r = spriteObject(t, "Render", "score_0", {0, 0, -1.5f});
    animator(r, "score_pop");
    return t;
}

// The star visual attached to the star jewel; its first child carries the look and the sparkle.
GameObject* makeStarVisual(Engine& eng) {
    auto* t = eng.createTemplate("StarWin");
    auto* look = spriteObject(t, "star", "star_jewel", {0, 0, 0});
    animator(look, "star_visual", false);
    return t;
}

// The flying star starts at the top bar and flies to the star jewel.
GameObject* makeFlyingStar(Engine& eng) {
    auto* t = eng.createTemplate("StarEffect");
    t->localPosition = {0, 4.3f, -3};
    t->AddComponent<SpriteDisplay>()->sprite = "star_flying";
    t->AddComponent<StarMove>();
    animator(t, "star_flying");
    return t;
}

GameObject* makeNoMoveSign(Engine& eng) {
    auto* t = overBoard(eng.createTemplate("NoMove"), {0, -0.4f, -6});
    t->AddComponent<SpriteDisplay>()->sprite = "nomove_sign";
    animator(t, "nomove_sign");
    label(t, "text", tr("No more moves!"), {0, -0.05f, -0.1f}, 0.42f, kInk);
    return t;
}

GameObject* makeJewelTemplate(Engine& eng, const std::vector<ObjRef>& effects, GameObject* number) {
    auto* t = eng.createTemplate("Jewel");
    auto* jewel = t->AddComponent<Jewel>();
    jewel->effect = effects;
    jewel->Number = ObjRef(number);
    for (int i = 0; i <= 12; ++i) jewel->NumberSprite.push_back("score_" + std::to_string(i));
    t->AddComponent<BoxCollider>()->size = {0.95f, 0.95f};
    auto* render = spriteObject(t, "Render", "jewel_0", {0, 0, 0});
    animator(render, "jewel")->SetInteger("state", 100);
    return t;
}

// The level banner: [0] the word, [1] the number with a tens and a units digit.
std::vector<ObjRef> makeBanner(Engine& eng) {
    auto* word = overBoard(eng.createTemplate("LevelBanner"), {0, 0.75f, -5});
    word->AddComponent<SpriteDisplay>()->sprite = "level_banner";
    animator(word, "level_banner");
    // TRANSLATORS: the banner as a level starts, over its number; also the top bar's caption
    label(word, "text", tr("Level"), {0, 0.02f, -0.1f}, 0.55f, kInk)->room = kBannerRoom;

    auto* number = overBoard(eng.createTemplate("LevelNumber"), {0, -0.35f, -5});
    animator(number, "level_banner");
    spriteObject(number, "tens", "digit_0", {-0.27f, 0, 0});
    spriteObject(number, "units", "digit_1", {0.27f, 0, 0});
    return {ObjRef(word), ObjRef(number)};
}

// The goal card under the level banner: two lines, each with its picture. Level mode: clear the
// tiles, then bring the star down; classic mode: fill the bar, play on while moves are left.
std::vector<ObjRef> makeGoalCards(Engine& eng) {
    auto card = [&](const std::string& name, const char* first, const char* second,
                    const std::vector<std::pair<std::string, Vec3>>& pictures) {
        auto* t = overBoard(eng.createTemplate(name), {0, -1.6f, -5});
        t->AddComponent<SpriteDisplay>()->sprite = "goal_card";
        animator(t, "goal_card");
        label(t, "first", tr(first), {-1.85f, 0.3f, -0.1f}, 0.3f, kInk, -1);
        label(t, "second", tr(second), {-1.85f, -0.32f, -0.1f}, 0.3f, kInk, -1);
        for (auto& [sprite, at] : pictures) spriteObject(t, sprite, sprite, {at.x, at.y, -0.1f}, {at.z, at.z, 1});
        return ObjRef(t);
    };
    // TRANSLATORS: the goal card as a level starts, two lines beside their pictures (a tile; the
    // star with an arrow down); the sentence runs on from the first to the second.
    return {card("GoalCard", N_("Clear every tile,"), N_("then bring the star down"),
                 {{"cell_layer_2", {-2.3f, 0.32f, 0.8f}}, {"star_jewel", {-2.38f, -0.32f, 0.7f}},
                  {"hud_arrow_down", {-2.06f, -0.34f, 0.9f}}}),
            // TRANSLATORS: the goal card of classic mode, two lines beside their pictures (the bar's
            // target; a jewel).
            card("ClassicGoalCard", N_("Fill the bar to level up,"), N_("play on while moves are left"),
                 {{"hud_target", {-2.3f, 0.32f, 1.2f}}, {"jewel_2", {-2.3f, -0.32f, 0.75f}}})};
}

// ---------------------------------------------------------------- screens

// A screen: the backdrop, and on a canvas a group fitted to the screen's width ("fit") holding
// the "content" group at (0, 0, 0) with the panel, its title and a "buttons" row whose buttons
// sit at (x, 0, 0) along it. Each button has its normal and its pressed look ("btn_NAME",
// "btn_NAME_pressed").
template <class Screen>
Screen* makeScreenPanel(const std::string& name, const std::string& panelSprite, const std::string& title,
                        float titleSize, const std::vector<std::string>& buttons) {
    auto* ui = Object::Create(name);
    ui->localPosition = {0, 0, -8};
    backdrop(ui);
    auto* fit = canvasGroup(screenCanvas(ui, 0), "fit", {0, 0});
    auto* content = Object::Create("content", fit);
    spriteObject(content, "panel", panelSprite, {0, 0.3f, 0});
    label(content, "title", title, {0, 2.6f, -0.1f}, titleSize, kInk)->room = 3.6f;  // between the head's studs
    auto* row = Object::Create("buttons", content);
    row->localPosition = {0, -1.9f, -0.2f};
    auto* screen = ui->AddComponent<Screen>();
    const float spacing = 1.4f;
    const float left = -spacing * (static_cast<float>(buttons.size()) - 1) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        auto* b = button(row, buttons[i], "btn_" + buttons[i], {left + spacing * static_cast<float>(i), 0, 0});
        screen->Button.push_back(ObjRef(b));
        screen->ButtonSprite.push_back("btn_" + buttons[i]);
        screen->ButtonSprite.push_back("btn_" + buttons[i] + "_pressed");
    }
    return screen;
}

GameObject* content(Behaviour* screen) {
    return screen->gameObject()->FindChild("Canvas")->FindChild("fit")->FindChild("content");
}

// An earned star: copied onto its place, it drops in and settles.
GameObject* makeGoldStar(Engine& eng) {
    auto* t = eng.createTemplate("GoldStar");
    t->AddComponent<SpriteDisplay>()->sprite = "gold_star";
    animator(t, "star_arrive");
    return t;
}

void makeWinUI(WinUI* win, GameObject* goldStar) {
    auto* ui = content(win);
    animator(ui, "panel_open");
    label(ui, "scoreCaption", tr("Score"), {0, 0.15f, -0.1f}, 0.26f, kInk);
    win->text.push_back(label(ui, "score", "", {0, -0.25f, -0.1f}, 0.5f, kInk));
    // TRANSLATORS: the best score of a level, or of classic mode
    label(ui, "bestCaption", tr("Best"), {-1.1f, -0.85f, -0.1f}, 0.22f, kInk);
    win->text.push_back(label(ui, "best", "", {-1.1f, -1.15f, -0.1f}, 0.3f, kInk));
    // TRANSLATORS: the win screen's points for the seconds left
    label(ui, "bonusCaption", tr("Time bonus"), {1.1f, -0.85f, -0.1f}, 0.22f, kInk);
    win->text.push_back(label(ui, "bonus", "", {1.1f, -1.15f, -0.1f}, 0.3f, kInk));
    // The three star places, and the parent of the stars copied in for each star earned. A
    // star is copied one unit to the right of its place, so the parent sits one unit left.
    const float xs[3] = {-1.2f, 0, 1.2f};
    const float ys[3] = {1.3f, 1.55f, 1.3f};
    for (int i = 0; i < 3; ++i)
        win->star.push_back(ObjRef(spriteObject(ui, "star" + std::to_string(i + 1), "star_slot", {xs[i], ys[i], -0.1f})));
    auto* stars = Object::Create("StarParent", ui);
    stars->localPosition = {-1, 0, -0.1f};
    win->StarParent = ObjRef(stars);
    win->goldStar = ObjRef(goldStar);
}

void makeLoseUI(LoseUI* lose) {
    auto* ui = content(lose);
    animator(ui, "panel_open");
    // The title says why the play ended; under it, what it still lacked or how far it came.
    label(ui, "scoreCaption", tr("Score"), {0, 0.75f, -0.1f}, 0.26f, kInk);
    lose->text.push_back(label(ui, "score", "", {0, 0.3f, -0.1f}, 0.5f, kInk));
    label(ui, "bestCaption", tr("Best"), {0, -0.4f, -0.1f}, 0.24f, kInk);
    lose->text.push_back(label(ui, "best", "", {0, -0.75f, -0.1f}, 0.34f, kInk));
    lose->text.push_back(label(ui, "message", "", {0, 1.45f, -0.1f}, 0.25f, kInk));  // its longest lines fill the panel
}

void makePauseUI(PauseUI* pause) {
    auto* ui = content(pause);
    // What is paused: the level within its world, or the classic game's level.
    const int L = MapLoader::MapPlayer.Level;
    const std::string what =
        MapLoader::Mode == 1 ? fill(tr("Level {level}"), {{"level", std::to_string((L - 1) % 99 + 1)}})
                             : fill(tr("Classic, level {level}"), {{"level", std::to_string(L)}});
    label(ui, "level", what, {0, 1.1f, -0.1f}, 0.46f, kInk);
    // TRANSLATORS: the pause screen's line under the level
    label(ui, "message", tr("Take a breath"), {0, 0.2f, -0.1f}, 0.32f, kInk);
    pause->pauseUI = ObjRef(pause->gameObject());
    pause->br = ObjRef(ui);
}

// ---------------------------------------------------------------- the scene

// Every template the play copies from; they are made first, since the scene's behaviours point at them.
struct PlayTemplates {
    GameObject* cell;
    GameObject* jewel;
    GameObject* clock;
    GameObject* starVisual;
    GameObject* flyingStar;
    GameObject* noMove;
    GameObject* marker;
    GameObject* goldStar;
    std::vector<ObjRef> banner, goalCards;
};

PlayTemplates makeTemplates(Engine& eng) {
    auto* lock = makeLockOrIce(eng, "lock");
    auto* ice = makeLockOrIce(eng, "ice");
    std::vector<ObjRef> effects = {
        ObjRef(makeBombMarker(eng)),
        ObjRef(makeSimpleTemplate(eng, "ColorBomb", "colorbomb", "colorbomb_idle")),
        ObjRef(makeSimpleTemplate(eng, "Explosion", "explosion", "effect_burst")),
        ObjRef(makeSimpleTemplate(eng, "RowLightning", "lightning_row")),
        ObjRef(makeSimpleTemplate(eng, "ColumnLightning", "lightning_column")),
        ObjRef(makeSimpleTemplate(eng, "LightningStrike", "lightning_strike")),
        ObjRef(makeLightningMarker(eng)),
    };
    PlayTemplates t;
    t.cell = makeCellTemplate(eng, lock, ice);
    t.jewel = makeJewelTemplate(eng, effects, makeNumberTemplate(eng));
    t.clock = makeClockMarker(eng);
    t.starVisual = makeStarVisual(eng);
    t.flyingStar = makeFlyingStar(eng);
    t.noMove = makeNoMoveSign(eng);
    t.marker = makeSimpleTemplate(eng, "SelectMarker", "select_marker", "select_marker");
    t.goldStar = makeGoldStar(eng);
    t.banner = makeBanner(eng);
    t.goalCards = makeGoalCards(eng);
    return t;
}

// The board: a container that fits seven steps across 95% of the width at 480 x 800 and is placed
// by the layout, the sliding board root with the cells, the jewel parent at the root's resting
// place, the frame, and in the frame's top band the goal line. Children of the container are laid
// out as at 480 x 800 with the board's centre at kBoardCentreY.
struct BoardParts {
    GameObject* fit;
    GameObject* jewelParent;
    GameObject* tileIcon;
    GameObject* starIcon;
    GameObject* flagIcon;
    TextLabel* goalText;
};

BoardParts makeBoard(const PlayLayout& layout, GameObject* cellTemplate) {
    BoardParts b;
    b.fit = Object::Create("BoardFit");
    b.fit->localPosition = {0, layout.boardY, 0};
    b.fit->AddComponent<MapScaler>();
    auto* board = Object::Create("Board", b.fit);
    board->localPosition = {-0.1058f, kBottomRowY - kBoardCentreY, 0};
    board->localScale = {kStep, kStep, 1};
    auto* boardRoot = Object::Create("BoardRoot", board);
    boardRoot->localPosition = {kBoardStartX, 0, 0};
    b.jewelParent = Object::Create("JewelParent", board);
    b.jewelParent->localPosition = {kBoardRestX, 0, 0};
    // Jewels falling in from above are drawn once they are behind the frame's top band: on a tall
    // screen the board stands clear of the top bar, which no longer hides them.
    b.jewelParent->AddComponent<ChildWindow>()->max.y = kDrawnFrom;

    auto* cells = board->AddComponent<CellScript>();
    cells->CellTemplate = ObjRef(cellTemplate);
    cells->Size = {7, 9};
    cells->parent = ObjRef(boardRoot);

    // The frame: in front of the jewels, behind the top bar.
    spriteObject(b.fit, "BoardFrame", "board_frame", {0, kFrameY - kBoardCentreY, -2.5f});

    // The goal line, in the frame's top band.
    auto* goalLine = Object::Create("GoalLine", b.fit);
    goalLine->localPosition = {0, -kBoardCentreY, -3};
    b.tileIcon = spriteObject(goalLine, "goalTile", "cell_layer_1", {-2.6f, kBandY, -0.3f}, {0.7f, 0.7f, 1});
    b.starIcon = spriteObject(goalLine, "goalStar", "star_jewel", {-2.6f, kBandY, -0.3f}, {0.62f, 0.62f, 1});
    b.flagIcon = spriteObject(goalLine, "goalFlag", "hud_target", {-2.6f, kBandY, -0.3f});
    b.goalText = label(goalLine, "goal", "", {-2.28f, kBandY - 0.01f, -0.3f}, 0.27f, {1, 1, 1, 1}, -1);
    return b;
}

// The top bar: level, score and best score, the time (or score) bar, and the pause button. It sits
// in front of the board, fits the screen's width and grows no larger than the board; its band
// spans the width whatever its scale.
struct TopBarParts {
    Menu* menu;
    PlayHud* hud;
    TextLabel *levelText, *scoreText, *bestText;
    GameObject* pauseButton;
    GameObject* playingUI;
};

TopBarParts makeTopBar(const PlayLayout& layout) {
    TopBarParts t;
    auto* topFit = canvasGroup(screenCanvas(nullptr, -3), "TopFit", {0, 5});
    const float k = layout.barInGroup();
    auto* top = Object::Create("top", topFit);
    top->localPosition = {0, -5 * k, 0};
    top->localScale = {k, k, 1};
    t.menu = top->AddComponent<Menu>();
    spriteObject(top, "bar", "top_bar", {0, 4.3f, 0}, {1 / k, 1, 1});
    label(top, "levelCaption", tr("Level"), {-2.35f, 4.78f, -0.1f}, 0.2f, kCaption);
    t.levelText = label(top, "level", "1", {-2.35f, 4.38f, -0.1f}, 0.46f);
    label(top, "scoreCaption", tr("Score"), {-0.55f, 4.78f, -0.1f}, 0.2f, kCaption);
    t.scoreText = label(top, "score", "0", {-0.55f, 4.38f, -0.1f}, 0.42f);
    label(top, "bestCaption", tr("Best"), {1.2f, 4.78f, -0.1f}, 0.2f, kCaption);
    t.bestText = label(top, "best", "0", {1.2f, 4.38f, -0.1f}, 0.34f);

    // The bar's frame, and the fill whose sprite sits on a child half a sprite to the right, so
    // that scaling the fill in x grows it from its left end. A full bar is 28.2 x 0.1 units. A
    // stopwatch (classic mode: a flag) before it, the seconds left (the target) after it.
    const float barY = 3.88f, barLeft = -2.33f;
    auto* frame = spriteObject(top, "timeBarFrame", "time_bar_frame", {barLeft + 1.51f, barY, -0.1f});
    auto* fill = Object::Create("timeBar", top);
    fill->localPosition = {barLeft + 0.1f, barY, -0.2f};
    fill->localScale = {28.2f, 1, 0.2f};
    auto* fillLook = spriteObject(fill, "fill", "time_bar_fill", {0.05f, 0, 0});
    t.menu->TimeBar = {ObjRef(frame), ObjRef(fill)};
    auto* barIcon = spriteObject(top, "barIcon", "hud_clock", {barLeft - 0.26f, barY, -0.3f});
    auto* timeText = label(top, "timeLeft", "200", {1.42f, barY - 0.02f, -0.3f}, 0.36f);

    t.hud = top->AddComponent<PlayHud>();
    t.hud->TimeText = Ref<TextLabel>(timeText);
    t.hud->BarFill = Ref<SpriteDisplay>(fillLook->GetComponent<SpriteDisplay>());
    t.hud->BarIcon = Ref<SpriteDisplay>(barIcon->GetComponent<SpriteDisplay>());
    t.hud->WarningPulse = {Ref<Animator>(animator(fillLook, "bar_warning", false)),
                           Ref<Animator>(animator(timeText->gameObject(), "bar_warning", false)),
                           Ref<Animator>(animator(frame, "bar_frame_warning", false))};
    t.hud->FillSprites = {"time_bar_fill", "time_bar_fill_low", "score_bar_fill"};
    t.hud->BarIcons = {"hud_clock", "hud_target"};

    // The in-play interface: the pause button, top right, under the thumb.
    t.playingUI = Object::Create("PlayingUI", topFit);
    t.playingUI->localPosition = top->localPosition;
    t.playingUI->localScale = top->localScale;
    t.pauseButton = button(t.playingUI, "pause", "pause_button", {2.45f, 3.88f, -0.3f}, {0.8f, 0.8f});
    return t;
}

// Win, lose and pause screens, hidden until a play ends or pauses; their panels keep the top bar's
// proportion to the board.
struct Screens {
    WinUI* win;
    LoseUI* lose;
    PauseUI* pause;
};

Screens makeScreens(const PlayLayout& layout, GameObject* goldStar) {
    Screens s;
    s.win = makeScreenPanel<WinUI>("WinUI", "panel_win", tr("Level complete!"), 0.44f, {"menu", "restart", "next"});
    makeWinUI(s.win, goldStar);
    // A level is lost on time; a classic game when no move is left.
    s.lose = makeScreenPanel<LoseUI>("LoseUI", "panel_lose", MapLoader::Mode == 1 ? tr("Time's up!") : tr("No more moves"),
                                     0.48f, {"menu", "restart"});
    makeLoseUI(s.lose);
    s.pause = makeScreenPanel<PauseUI>("PauseUI", "panel_pause", tr("Paused"), 0.5f, {"menu", "resume", "restart"});
    makePauseUI(s.pause);
    const float k = layout.barInGroup();
    for (Behaviour* screen : std::initializer_list<Behaviour*>{s.win, s.lose, s.pause})
        content(screen)->localScale = {k, k, 1};
    return s;
}

// The keys' and a gamepad's cursor, over the jewels (board positions are its parent's units).
void boardCursor(Touch* touch, GameObject* jewelParent) {
    auto* look = spriteObject(jewelParent, "BoardCursor", "board_cursor", {3, 4, -2.7f});
    animator(look, "board_cursor");
    look->SetActive(false);
    auto* cursor = touch->gameObject()->AddComponent<BoardCursor>();
    cursor->Cursor = ObjRef(look);
    cursor->touch = Ref<Touch>(touch);
}

// The keys and a gamepad on the end and pause screens (on the board it is the cursor's): their
// buttons, and on the pause screen the level label, which shows the level's cards.
void keysOnTheScreens(const Screens& screens) {
    auto layer = [](ScreenButtons* screen, const char* first) {
        FocusLayer layer;
        layer.root = FocusLayer::whileUp(ObjRef(screen->gameObject()));
        layer.buttons = FocusLayer::these(screen->Button);
        layer.press = [s = Ref<ScreenButtons>(screen)](GameObject* b) {
            if (ScreenButtons* screen = s.get()) {
                screen->holdeffect(b->name);  // its click; its pressed look is the action's own
                screen->unSelect();
                screen->ButtonAction(b->name);
            }
        };
        layer.first = FocusLayer::startingOn(first);
        layer.startPresses = false;
        return layer;
    };
    FocusLayer pause = layer(screens.pause, "resume");
    GameObject* level = content(screens.pause)->FindChild("level");
    std::vector<ObjRef> buttons = screens.pause->Button;
    if (level && level->GetComponent<BoxCollider>()) buttons.push_back(ObjRef(level));
    pause.buttons = FocusLayer::these(buttons);
    pause.press = [press = pause.press, level = ObjRef(level)](GameObject* b) {
        if (b != level.get()) return press(b);
        if (GameObject* o = Object::Find("ElementCards"))
            if (auto* cards = o->GetComponent<ElementCards>()) cards->TogglePauseCards();
    };
    focusRing()->Layers = {pause, layer(screens.lose, "restart"), layer(screens.win, "next")};
}

void buildPlayScene(Engine& eng) {
    const PlayLayout layout = PlayLayout::ofScreen();
    const PlayTemplates templates = makeTemplates(eng);

    // Background, behind everything.
    auto* background = game::background("bg_1");

    // "Screen": the play set-up, the jewel spawner and the drop pacing.
    auto* screen = Object::Create("Screen");
    auto* loader = screen->AddComponent<MapLoader>();
    auto* spawn = screen->AddComponent<JewelSpawn>();
    auto* process = screen->AddComponent<Process>();
    process->enabled = false;  // the set-up turns it on when the board is filled

    const BoardParts board = makeBoard(layout, templates.cell);
    spawn->JewelTemplate = ObjRef(templates.jewel);
    spawn->parent = ObjRef(board.jewelParent);
    spawn->clock = ObjRef(templates.clock);
    spawn->star = ObjRef(templates.starVisual);
    for (int i = 0; i < 7; ++i) spawn->JewelSprites.push_back("jewel_" + std::to_string(i));
    process->star = ObjRef(templates.starVisual);
    process->stareff = ObjRef(templates.flyingStar);

    const TopBarParts top = makeTopBar(layout);
    top.hud->GoalText = Ref<TextLabel>(board.goalText);
    top.hud->GoalIcons = {ObjRef(board.tileIcon), ObjRef(board.starIcon), ObjRef(board.flagIcon)};
    // The classic level-up: a banner over the board while it clears for the next level.
    auto* levelUp = spriteObject(board.fit, "LevelUp", "level_banner", {0, 0.3f - kBoardCentreY, -5});
    animator(levelUp, "level_banner");
    label(levelUp, "text", tr("Level up!"), {0, 0.02f, -0.1f}, 0.5f, kInk)->room = kBannerRoom;
    top.hud->LevelUp = ObjRef(levelUp);

    loader->BackGround = Ref<SpriteDisplay>(background->GetComponent<SpriteDisplay>());
    loader->BackGroundSprite = {"bg_1", "bg_2", "bg_3"};
    loader->TextMenu = {Ref<TextLabel>(top.scoreText), Ref<TextLabel>(top.bestText), Ref<TextLabel>(top.levelText)};
    loader->lv = templates.banner;
    for (int i = 0; i <= 9; ++i) loader->numbersprite.push_back("digit_" + std::to_string(i));
    loader->GoalCard = templates.goalCards;

    // Swap input, pause button and back key. It comes before the screens in scene order, so the
    // back key that resumes a play is not also taken as a new pause in the same frame.
    auto* touch = Object::Create("Touch")->AddComponent<Touch>();
    boardCursor(touch, board.jewelParent);

    const Screens screens = makeScreens(layout, templates.goldStar);
    auto* winUI = screens.win->gameObject();
    auto* loseUI = screens.lose->gameObject();
    auto* pauseUI = screens.pause->gameObject();
    top.menu->WinUI = ObjRef(winUI);
    top.menu->LoseUI = ObjRef(loseUI);
    // The cards of the board's elements: on the goal card when first met, again from the pause screen.
    game::elementCards(loader->GoalCard[0].get(), layout.boardScale, content(screens.pause),
                       content(screens.pause)->FindChild("level"));

    touch->pausebutton = ObjRef(top.pauseButton);
    touch->pausesprite = {"pause_button", "pause_button_pressed"};
    touch->PlayingUI = ObjRef(top.playingUI);
    touch->PauseUI = ObjRef(pauseUI);
    touch->LoseUI = ObjRef(loseUI);
    touch->nomove = ObjRef(templates.noMove);
    touch->vienxanh = ObjRef(templates.marker);

    Object::Create("EffectTimer")->AddComponent<EffectTimer>();

    game::noticeLine(0.55f);  // a window's messages (a recording kept)
    game::sceneChange();
    game::audioObjects();

    keysOnTheScreens(screens);

    winUI->SetActive(false);
    loseUI->SetActive(false);
    pauseUI->SetActive(false);
}

game::SceneCatalog::Entry entry(GlobalConsts::SCENE_PLAY, &buildPlayScene);

}  // namespace
