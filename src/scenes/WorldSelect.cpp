// The world-select scene: a strip of three world pages, each a world button that shows whether
// the world is open and how many of its levels are; swiped like a phone's home screen.
//
// World layout (the camera shows ten units of height, y -5..5; lower z is nearer):
//   background             z 10, stretched over the view
//   world strip            on a canvas at z 0, around the middle: page i at strip x 5i; the
//                          strip at (-5i, -0.8, 0) shows page i
//   back                   on a canvas at z -1, at the top left; the title under it at y 3.1
//   page dots              on that canvas, at y -3.7
// The title, the strip and the dots keep their share of the height (the strip a little larger on
// a tall screen), so a tall screen spreads them out.
#include <algorithm>
#include <string>

#include "engine/Api.h"
#include "menus/FocusRing.h"
#include "menus/WorldMove.h"
#include "menus/WorldTouch.h"
#include "progress/DataLoader.h"
#include "scenes/GlobalConsts.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// A world button: the world's picture, [0] the cover shown while the world is locked, [1] the
// count of its open levels on a plate, and the world's name under it.
GameObject* makeWorld(GameObject* page, int w) {
    auto* world = button(page, "World" + std::to_string(w + 1), "world_" + std::to_string(w + 1), {0, 0.8f, 0},
                         {3.6f, 3.6f});
    // A little larger on a tall screen: the next page, 5 units on, still stays out of sight.
    const float size = 0.85f * std::min(tallness(), 1.25f);
    world->localScale = {size, size, 1};
    world->AddComponent<ClipPlayer>();  // a locked world shakes when tapped
    // The cover takes the taps of a locked world (whose own collider is off), to say what opens it.
    spriteObject(world, "cover", "world_cover", {0, 0, -0.1f})->AddComponent<BoxCollider>()->size = {3.6f, 3.6f};
    // The count on its plate: one object, so the plate is drawn first and the count over it.
    auto* counter = label(world, "counter", "", {0, -2.35f, -0.2f}, 0.38f / 1.1f);
    counter->gameObject()->localScale = {1.1f, 1.1f, 1};
    counter->gameObject()->AddComponent<SpriteDisplay>()->sprite = "label_plate";
    return world;
}

void buildWorldSelect(Engine&) {
    background("bg_1");

    auto* strips = screenCanvas(nullptr, 0);
    auto* middle = canvasGroup(strips, "Middle", {0, 0});
    growOnTallScreens(middle, 1.12f);  // no more: the next page must stay out of sight
    auto* strip = Object::Create("WorldStrip", middle);
    strip->localPosition = {0, -0.8f, 0};
    strip->AddComponent<WorldMove>();
    auto* loader = Object::Create("DataLoader")->AddComponent<DataLoader>();
    for (int w = 0; w < 3; ++w) {
        auto* page = Object::Create("page" + std::to_string(w + 1), strip);
        page->localPosition = {5.0f * static_cast<float>(w), 0, 0};
        loader->worlds.push_back(ObjRef(makeWorld(page, w)));
    }

    auto* canvas = screenCanvas(nullptr, -1);
    auto* header = canvasGroup(canvas, "Header", {0, 5});
    auto* back = backButton(header, "back", {-2.4f, -0.65f, 0});
    // The title and the dots keep their share of the height, so a tall screen spreads the page out.
    auto* title = spriteObject(canvasGroup(canvas, "Title", {0, 3.1f}), "title", "world_title_1", {0, 0, 0});
    label(title, "name", tr(kWorldNames[0]), {0, 0.05f, 0}, 0.36f)->room = kRibbonRoom;

    // One dot per world page; the current page's is gold.
    auto* footer = canvasGroup(canvas, "Footer", {0, -3.7f});
    auto* dots = pageDots(footer, 3, 0);

    auto* touch = Object::Create("WorldTouch")->AddComponent<WorldTouch>();
    touch->worldparent = ObjRef(strip);
    for (int i = 1; i <= 3; ++i) touch->botButton.push_back(ObjRef(dots->GetChild(i - 1)));
    touch->botButtonSprite = {"page_dot_other", "page_dot_current"};
    touch->title = ObjRef(title);
    for (int w = 1; w <= 3; ++w) touch->titlesprite.push_back("world_title_" + std::to_string(w));
    for (const char* name : kWorldNames) touch->titlename.push_back(tr(name));

    noticeLine(2.1f);  // what a tap did, when it is not plain to see
    sceneChange();

    // The keys and a gamepad: the worlds, page by page, and the back button; first the world shown.
    FocusLayer buttons;
    buttons.root = FocusLayer::whileUp(ObjRef(touch->gameObject()));
    std::vector<ObjRef> worlds = loader->worlds;
    worlds.push_back(ObjRef(back));
    buttons.buttons = FocusLayer::these(worlds);
    buttons.press = [t = Ref<WorldTouch>(touch)](GameObject* b) {
        if (WorldTouch* touch = t.get()) touch->ClickProcess(b);
    };
    buttons.reveal = [t = Ref<WorldTouch>(touch)](GameObject* b) { return !t.get() || t->ShowPageOf(b); };
    buttons.first = [](const std::vector<GameObject*>& all) -> GameObject* {
        for (GameObject* b : all)
            if (b->name.rfind("World", 0) == 0 && FocusRing::onScreen(b)) return b;
        return all.empty() ? nullptr : all.front();
    };
    focusRing()->Layers.push_back(buttons);

    audioObjects();
}

SceneCatalog::Entry entry(GlobalConsts::SCENE_WORD_SELECT, &buildWorldSelect);

}  // namespace
