#include "scenes/ElementCardLayout.h"

#include <string>
#include <utility>
#include <vector>

#include "menus/MapScaler.h"
#include "play/ElementCards.h"
#include "play/MapLoader.h"
#include "scenes/SceneParts.h"

using namespace engine;

namespace game {

namespace {

// A picture: sprites laid one over the other, each at an offset and scale (in the card's units).
struct Layer {
    const char* sprite;
    Vec3 at;  // x, y, scale
};

// One tile shown about 0.8 units wide, with the jewel, lock or ice the way the board draws them.
constexpr float kTile = 1.55f;   // a cell sprite to 0.8 units
constexpr float kJewel = 0.72f;  // a jewel to nine tenths of the tile
constexpr float kIce = 0.62f;    // the ice sprite, which the board draws at 0.4 of a cell
constexpr float kPictureX = -2.0f;

const std::vector<Layer> kPictures[ElementCards::kElements] = {
    {{"cell_layer_2", {kPictureX, 0, kTile}}, {"jewel_0", {kPictureX, 0, kJewel}}, {"lock", {kPictureX, 0, kTile}}},
    {{"cell_layer_1", {kPictureX, 0, kTile}}, {"jewel_5", {kPictureX, 0, kJewel}}, {"ice", {kPictureX, 0, kIce}}},
    {{"cell_layer_3", {kPictureX, 0, kTile}}},
    {{"cell_layer_5", {kPictureX - 0.28f, 0.1f, kTile * 0.8f}}, {"cell_layer_6", {kPictureX + 0.28f, -0.1f, kTile * 0.8f}}},
};

const char* const kNames[ElementCards::kElements] = {"LockCard", "IceCard", "Layers3Card", "Layers5Card"};

GameObject* makeRow(Engine& eng, ElementCards::Element e) {
    const ElementCards::Card& card = ElementCards::card(e);
    auto* t = eng.createTemplate(kNames[e]);
    t->AddComponent<MapScaler>();
    t->AddComponent<SpriteDisplay>()->sprite = "element_card";
    animator(t, "element_card");
    float z = -0.1f;
    for (const Layer& l : kPictures[e]) {
        spriteObject(t, l.sprite, l.sprite, {l.at.x, l.at.y, z}, {l.at.z, l.at.z, 1});
        z -= 0.02f;  // each layer in front of the one before
    }
    label(t, "title", tr(card.title), {-1.42f, 0.3f, -0.1f}, 0.3f, kInk, -1);
    label(t, "line1", tr(card.lines[0]), {-1.42f, -0.07f, -0.1f}, 0.2f, kInk, -1)->bold = false;
    label(t, "line2", tr(card.lines[1]), {-1.42f, -0.33f, -0.1f}, 0.2f, kInk, -1)->bold = false;
    return t;
}

}  // namespace

void elementCards(GameObject* goalCard, float boardScale, GameObject* pauseContent, GameObject* levelLabel) {
    Engine& eng = Engine::current();
    auto* cards = Object::Create("ElementCards")->AddComponent<ElementCards>();
    cards->GoalCard = ObjRef(goalCard);
    cards->BoardScale = boardScale;
    for (int e = 0; e < ElementCards::kElements; ++e)
        cards->Rows.emplace_back(makeRow(eng, static_cast<ElementCards::Element>(e)));
    cards->PauseContent = ObjRef(pauseContent);
    if (levelLabel && MapLoader::Mode == 1) {  // classic mode has no cards
        levelLabel->AddComponent<BoxCollider>()->size = {3.2f, 0.7f};
        // TRANSLATORS: under the level's number on the pause screen, which shows its cards when tapped
        label(levelLabel, "cardsCaption", tr("Tap to see this level's tiles"), {0, -0.42f, 0}, 0.2f, kInk)->bold = false;
        cards->LevelLabel = ObjRef(levelLabel);
    }
}

}  // namespace game
