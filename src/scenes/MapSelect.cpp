// The level-select scene: the chosen world's 99 levels on five pages of twenty buttons.
//
// World layout (the camera shows x -3..3, y -5..5; lower z is nearer):
//   background             z 10, the world's own
//   group strip            page i at strip x 5.5i; the strip at (-5.5i, 0.09, -1) shows page i
//   title, back, page dots z -2
#include <algorithm>
#include <string>

#include "engine/Api.h"
#include "progress/WorldData.h"
#include "progress/level.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// Buttons are laid out one page unit apart across and 0.8 down; the page's scale and place
// make the grid of four by five fill the screen's middle.
constexpr float kPageScale = 1.35f;
const Vec3 kPageOffset{-0.5f * kPageScale, 2.35f, 0};

// The level button: [0] its star rating, [1] its number. The name holds "level1", which every
// copy keeps ("level1(Clone)").
GameObject* makeLevelButton(Engine& eng) {
    auto* t = eng.createTemplate("level1");
    t->localScale = {0.68f, 0.68f, 1};
    t->AddComponent<SpriteDisplay>()->sprite = "level_button";
    t->AddComponent<BoxCollider>();
    auto* stars = spriteObject(t, "star", "stars_0", {0, -0.53f, -0.1f}, {1.1f, 1.1f, 1});
    label(t, "number", "", {0, 0.07f, -0.1f}, 0.52f);
    auto* b = t->AddComponent<level>();
    b->star = ObjRef(stars);
    b->mapsprite = {"level_button", "level_button_locked"};
    b->starSprite = {"stars_0", "stars_1", "stars_2", "stars_3"};
    return t;
}

void buildMapSelect(Engine& eng) {
    const int world = std::clamp(WorldData::world, 0, 2);
    auto* levelButton = makeLevelButton(eng);

    spriteObject(nullptr, "Background", "bg_" + std::to_string(world + 1), {0, 0, 10});

    auto* header = Object::Create("Header");
    header->localPosition = {0, 0, -2};
    button(header, "btn_back", "btn_back", {-2.4f, 4.35f, 0}, {0.9f, 0.9f});
    auto* title = spriteObject(header, "title", "world_title_" + std::to_string(world + 1), {0.35f, 4.3f, 0},
                               {0.82f, 0.82f, 1});
    label(title, "name", kWorldNames[world], {0, 0.05f, -0.1f}, 0.36f);

    auto* strip = Object::Create("GroupStrip");
    strip->localPosition = {0, 0.09f, -1};
    auto* layout = Object::Create("WorldData")->AddComponent<WorldData>();
    layout->levelprefeb = ObjRef(levelButton);
    for (int i = 0; i < 5; ++i) {
        auto* page = Object::Create("group" + std::to_string(i + 1), strip);
        page->localPosition = {5.5f * static_cast<float>(i) + kPageOffset.x, kPageOffset.y, 0};
        page->localScale = {kPageScale, kPageScale, 1};
        layout->groupparent.push_back(ObjRef(page));
    }

    // One dot per page of levels; the current page's is gold.
    pageDots(header, 5, -3.55f);

    audioObjects();
}

SceneCatalog::Entry entry("MapSelect", &buildMapSelect);

}  // namespace
