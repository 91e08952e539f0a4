// The world-select scene: a strip of three world pages, each a world button that shows whether
// the world is open and how many of its levels are; swiped like a phone's home screen.
//
// World layout (the camera shows ten units of height, y -5..5; lower z is nearer):
//   background             z 10, stretched over the view
//   world strip            on a canvas at z 0, around the middle: page i at strip x 5i; the
//                          strip at (-5i, -0.8, 0) shows page i
//   back, title            on a canvas at z -1, at the top
//   page dots              on that canvas, at the bottom
#include <string>

#include "engine/Api.h"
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
    world->localScale = {0.85f, 0.85f, 1};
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
    backButton(header, "back", {-2.4f, -0.65f, 0});
    auto* title = spriteObject(header, "title", "world_title_1", {0, -1.9f, 0});
    label(title, "name", kWorldNames[0], {0, 0.05f, 0}, 0.36f);

    // One dot per world page; the current page's is gold.
    auto* footer = canvasGroup(canvas, "Footer", {0, -5});
    auto* dots = pageDots(footer, 3, 1.3f);

    auto* touch = Object::Create("WorldTouch")->AddComponent<WorldTouch>();
    touch->worldparent = ObjRef(strip);
    for (int i = 1; i <= 3; ++i) touch->botButton.push_back(ObjRef(dots->GetChild(i - 1)));
    touch->botButtonSprite = {"page_dot_other", "page_dot_current"};
    touch->title = ObjRef(title);
    for (int w = 1; w <= 3; ++w) touch->titlesprite.push_back("world_title_" + std::to_string(w));
    touch->titlename.assign(std::begin(kWorldNames), std::end(kWorldNames));

    noticeLine(2.1f);  // what a tap did, when it is not plain to see
    audioObjects();
}

SceneCatalog::Entry entry(GlobalConsts::SCENE_WORD_SELECT, &buildWorldSelect);

}  // namespace
