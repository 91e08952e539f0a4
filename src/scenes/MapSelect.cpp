// The level-select scene: the chosen world's 99 levels on five pages of twenty buttons, swiped
// like a phone's home screen.
//
// World layout (the camera shows ten units of height, y -5..5; lower z is nearer):
//   background             z 10, the world's own, stretched over the view
//   group strip            on a canvas at z 0, around the middle: page i at strip x 5.5i; the
//                          strip at (-5.5i, 0.09, -1) shows page i
//   back, title            on a canvas at z -2, at the top
//   page dots              on that canvas, at y -3.7
// The strip and the dots keep their share of the height; on a tall screen the rows of a page
// stand further apart, so the page spreads over the height too.
#include <algorithm>
#include <string>

#include "engine/Api.h"
#include "menus/FocusRing.h"
#include "menus/GroupMove.h"
#include "menus/SelectMapTouch.h"
#include "progress/WorldData.h"
#include "progress/level.h"
#include "scenes/GlobalConsts.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// Buttons are laid out one page unit apart across and 0.8 down; the page's scale and place
// make the grid of four by five fill the screen's middle, with room above and below for the
// header and the dots to grow on wide screens.
constexpr float kPageScale = 1.2f;
const Vec3 kPageOffset{-0.5f * kPageScale, 2.1f, 0};
// The middle row's height on the page at 480 x 800 (the third of five rows, 0.8 apart).
constexpr float kMiddleRow = 2 * 0.8f;

// The level button: [0] its star rating, [1] its number. The name holds "level1", which every
// copy keeps ("level1(Clone)"). Tapping it plays its press animation.
GameObject* makeLevelButton(Engine& eng, float rowSpread) {
    auto* t = eng.createTemplate("level1");
    t->localScale = {0.68f, 0.68f / rowSpread, 1};  // square again on a page spread in height
    t->AddComponent<SpriteDisplay>()->sprite = "level_button";
    t->AddComponent<BoxCollider>();
    // The rating sits over the button's lower edge, clear of the row below.
    auto* stars = spriteObject(t, "star", "stars_0", {0, -0.46f, -0.1f}, {1.0f, 1.0f, 1});
    label(t, "number", "", {0, 0.07f, -0.1f}, 0.52f);
    animator(t, "button_press", false);
    t->AddComponent<ClipPlayer>();  // a locked button shakes when tapped
    // Over a locked button (whose own collider is off): takes its taps, to say what opens it.
    auto* lockedTap = Object::Create("locked", t);
    lockedTap->AddComponent<BoxCollider>();
    auto* b = t->AddComponent<level>();
    b->star = ObjRef(stars);
    b->lockedTap = ObjRef(lockedTap);
    b->lockedNumber = {0.2f, 0.22f, 0.32f, 0.55f};
    b->mapsprite = {"level_button", "level_button_locked"};
    b->starSprite = {"stars_0", "stars_1", "stars_2", "stars_3"};
    return t;
}

void buildMapSelect(Engine& eng) {
    const int world = std::clamp(WorldData::world, 0, 2);
    // On a tall screen the rows of a page stand further apart (the page is stretched in height and
    // its buttons squeezed back to their shape), and the page a little larger.
    const float rowSpread = 1 + (tallness() - 1) * 1.2f;
    auto* levelButton = makeLevelButton(eng, rowSpread);

    background("bg_" + std::to_string(world + 1));

    auto* strips = screenCanvas(nullptr, 0);
    auto* middle = canvasGroup(strips, "Middle", {0, 0});
    growOnTallScreens(middle, 1.08f);  // no more: the next page must stay out of sight
    auto* strip = Object::Create("GroupStrip", middle);
    strip->localPosition = {0, 0.09f, -1};
    strip->AddComponent<GroupMove>();
    auto* layout = Object::Create("WorldData")->AddComponent<WorldData>();
    layout->levelprefeb = ObjRef(levelButton);
    for (int i = 0; i < 5; ++i) {
        auto* page = Object::Create("group" + std::to_string(i + 1), strip);
        // The middle row stays where it is at 480 x 800.
        page->localPosition = {5.5f * static_cast<float>(i) + kPageOffset.x,
                               kPageOffset.y + kMiddleRow * kPageScale * (rowSpread - 1), 0};
        page->localScale = {kPageScale, kPageScale * rowSpread, 1};
        layout->groupparent.push_back(ObjRef(page));
    }

    auto* canvas = screenCanvas(nullptr, -2);
    auto* header = canvasGroup(canvas, "Header", {0, 5});
    auto* back = backButton(header, "btn_back", {-2.4f, -0.65f, 0});
    auto* title = spriteObject(header, "title", "world_title_" + std::to_string(world + 1), {0.35f, -0.7f, 0},
                               {0.82f, 0.82f, 1});
    label(title, "name", tr(kWorldNames[world]), {0, 0.05f, 0}, 0.36f)->room = kRibbonRoom;

    // One dot per page of levels; the current page's is gold.
    auto* footer = canvasGroup(canvas, "Footer", {0, -3.7f});
    auto* dots = pageDots(footer, 5, 0);

    auto* touch = Object::Create("SelectMapTouch")->AddComponent<SelectMapTouch>();
    touch->worldparent = ObjRef(strip);
    for (int i = 0; i < 5; ++i) touch->botButton.push_back(ObjRef(dots->GetChild(i)));
    touch->botButtonSprite = {"page_dot_other", "page_dot_current"};

    noticeLine(2.25f);  // what a tap did, when it is not plain to see
    sceneChange();

    // The keys and a gamepad: the open levels, page by page, and the back button; first the
    // newest open level of the page shown.
    FocusLayer buttons;
    buttons.root = FocusLayer::whileUp(ObjRef(touch->gameObject()));
    buttons.buttons = [strip = ObjRef(strip), back = ObjRef(back)] {
        std::vector<GameObject*> all = FocusRing::collidersUnder(strip.get(), {"locked"});
        if (GameObject* b = back.get()) all.push_back(b);
        return all;
    };
    buttons.press = [t = Ref<SelectMapTouch>(touch)](GameObject* b) {
        if (SelectMapTouch* touch = t.get()) touch->ClickProcess(b);
    };
    buttons.reveal = [t = Ref<SelectMapTouch>(touch)](GameObject* b) { return !t.get() || t->ShowPageOf(b); };
    buttons.first = [](const std::vector<GameObject*>& all) -> GameObject* {
        GameObject* newest = nullptr;
        for (GameObject* b : all)
            if (b->name.find("level1") != std::string::npos && FocusRing::onScreen(b)) newest = b;
        return newest ? newest : all.empty() ? nullptr : all.front();
    };
    focusRing()->Layers.push_back(buttons);

    audioObjects();
}

SceneCatalog::Entry entry(GlobalConsts::SCENE_MAP_SELECT, &buildMapSelect);

}  // namespace
