// The world-select scene: a strip of three world pages, each a world button that shows whether
// the world is open and how many of its levels are.
//
// World layout (the camera shows x -3..3, y -5..5; lower z is nearer):
//   background             z 10
//   world strip            page i at strip x 5i; the strip at (-5i, -0.8, 0) shows page i
//   title, back, page dots z -1
#include <string>

#include "engine/Api.h"
#include "progress/DataLoader.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// A world button: the world's picture, [0] the cover shown while the world is locked, [1] the
// count of its open levels on a plate, and the world's name under it.
GameObject* makeWorld(GameObject* page, int w) {
    auto* world = button(page, "World" + std::to_string(w + 1), "world_" + std::to_string(w + 1), {0, 1.2f, 0},
                         {3.6f, 3.6f});
    spriteObject(world, "cover", "world_cover", {0, 0, -0.1f});
    auto* counter = label(world, "counter", "", {0, -2.35f, -0.2f}, 0.38f);
    spriteObject(counter->gameObject(), "plate", "label_plate", {0, 0, 0.05f}, {1.1f, 1.1f, 1});
    return world;
}

void buildWorldSelect(Engine&) {
    spriteObject(nullptr, "Background", "bg_1", {0, 0, 10});

    auto* header = Object::Create("Header");
    header->localPosition = {0, 0, -1};
    button(header, "back", "btn_back", {-2.4f, 4.35f, 0}, {0.9f, 0.9f});
    auto* title = spriteObject(header, "title", "world_title_1", {0, 3.1f, 0});
    label(title, "name", kWorldNames[0], {0, 0.05f, -0.1f}, 0.36f);

    auto* strip = Object::Create("WorldStrip");
    strip->localPosition = {0, -0.8f, 0};
    auto* loader = Object::Create("DataLoader")->AddComponent<DataLoader>();
    for (int w = 0; w < 3; ++w) {
        auto* page = Object::Create("page" + std::to_string(w + 1), strip);
        page->localPosition = {5.0f * static_cast<float>(w), 0, 0};
        loader->worlds.push_back(ObjRef(makeWorld(page, w)));
    }

    // One dot per world page; the current page's is gold.
    pageDots(header, 3, -3.4f);

    audioObjects();
}

SceneCatalog::Entry entry("WorldSelect", &buildWorldSelect);

}  // namespace
