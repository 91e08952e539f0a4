// The home menu "HomeScene": the logo, "Arcade" (the worlds and their levels) and "classic", and
// a bar at the bottom that slides out with the sound and music switches and the store pages.
// Leaves the bottom edge free for the banner advertisement.
//
// World layout (the camera shows ten units of height, y -5..5; lower z is nearer):
//   background                 z 10, stretched over the view
//   logo                       on a canvas at z -1, y 3.0
//   the two big buttons        on the canvas, around the middle, on a band
//   the slide-out bar          on the canvas, y -3.65: the emblem at its left end; the buttons
//                              slide right from under it to x 1.2, 2.4, 3.6 and 4.8, and the tab
//                              that caps the bar's end to 5.3; the emblem and the tab's grip
//                              slide it in and out
// Each group keeps its share of the height, so a tall screen spreads them out.
#include <string>
#include <utility>
#include <vector>

#include "engine/Api.h"
#include "menus/FocusRing.h"
#include "menus/Home.h"
#include "menus/Menumove.h"
#include "menus/Render.h"
#include "menus/Screenresuluton.h"
#include "menus/brScale.h"
#include "menus/button.h"
#include "scenes/CatalogueLayout.h"
#include "scenes/GlobalConsts.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

// The slide-out opens once, as the menu appears: part of this scene's own look.
class OpenSlideOut : public BehaviourT<OpenSlideOut> {
public:
    Ref<Menumove> menu;
    void Start() override {
        if (Menumove* m = menu.get()) m->SlideBar();
    }
};

// A big button with its word on its face.
GameObject* bigButton(GameObject* parent, const std::string& name, const std::string& sprite, const std::string& word,
                      float y) {
    auto* b = game::button(parent, name, sprite, {0, y, 0}, {3.4f, 1.0f});
    label(b, "word", word, {0, 0.05f, 0}, 0.46f)->room = 2.0f;  // between the sparkles on its face
    return b;
}

// A small button of the slide-out bar: it slides along x.
GameObject* barButton(GameObject* bar, const std::string& name, const std::string& sprite) {
    auto* b = game::button(bar, name, sprite, {0, 0, 0}, {0.9f, 0.9f});
    b->AddComponent<::button>();
    return b;
}

// The keys and a gamepad: the menu's buttons, and the more-games panel over them while it is open.
void homeFocus(GameObject* controls, Menumove* menu, std::vector<ObjRef> always, std::vector<ObjRef> barButtons) {
    auto* ring = focusRing();
    FocusLayer buttons;
    buttons.root = FocusLayer::whileUp(ObjRef(controls));
    // The bar's buttons while it is open; the emblem opens and closes it.
    buttons.buttons = [m = Ref<Menumove>(menu), shown = FocusLayer::these(std::move(always)),
                       bar = FocusLayer::these(std::move(barButtons))] {
        std::vector<GameObject*> all = shown();
        if (Menumove* menu = m.get(); menu && menu->isMove)
            for (GameObject* b : bar()) all.push_back(b);
        return all;
    };
    buttons.press = [m = Ref<Menumove>(menu)](GameObject* b) {
        if (Menumove* menu = m.get()) {
            menu->holdeffect(b->name);
            menu->ButtonAction(b->name);
        }
    };
    buttons.first = FocusLayer::startingOn("Arcade");
    ring->Layers.push_back(buttons);
    ring->Layers.push_back(catalogueFocus());
}

void buildHomeScene(Engine&) {
    background("bg_3");
    auto* canvas = screenCanvas(nullptr, -1);

    // Each group's origin is its middle, so that a tall screen spreads them over its height.
    auto* top = canvasGroup(canvas, "Top", {0, 3.0f});
    auto* logo = spriteObject(top, "logo", "logo", {0, 0, 0});
    animator(logo, "home_logo");
    logo->AddComponent<Render>();
    label(logo, "word", "Lodestar", {0, -0.59f, 0}, 0.62f);

    auto* middle = canvasGroup(canvas, "Middle", {0, 0});
    growOnTallScreens(middle, 1.2f);  // the band stays inside the width
    auto* card = spriteObject(middle, "card", "menu_card", {0, -0.55f, 0}, {4.4f, 1, 1});
    // TRANSLATORS: the home menu's two big buttons: the levels, and the endless mode
    auto* arcade = bigButton(middle, "Arcade", "btn_arcade", tr("Arcade"), 0.1f);
    auto* classic = bigButton(middle, "classic", "btn_classic", tr("Classic"), -1.2f);

    // The slide-out bar, laid out from its left end, a little smaller than the other buttons. Open,
    // it runs from the emblem to the tab that caps its right end, centred on the screen.
    auto* bottom = canvasGroup(canvas, "Bottom", {0, -3.65f});
    auto* bar = Object::Create("SlideOut", bottom);
    constexpr float kBarScale = 0.85f;
    constexpr float kEmblemLeft = -0.45f, kTabRight = 5.95f;  // the open bar's ends, in its units
    bar->localPosition = {-kBarScale * (kEmblemLeft + kTabRight) / 2, 0, 0};
    bar->localScale = {kBarScale, kBarScale, 1};
    auto* stretch = Object::Create("bar", bar);
    stretch->localPosition = {-0.3f, 0, 0};
    stretch->localScale = {0.2f, 1, 1};
    stretch->AddComponent<brScale>();
    spriteObject(stretch, "look", "slide_bar", {0.15f, 0, 0});  // half its width: it grows to the right
    // The tab slides with the bar's end; its look sits to the right of its place, so that open it
    // clears the last button and covers the bar's end.
    auto* panel = Object::Create("panel", bar);
    panel->localPosition = {0.28f, 0, 0};
    panel->AddComponent<::button>();
    spriteObject(panel, "look", "slide_panel", {kTabRight - 5.3f - 0.3f, 0, 0});
    // The grip on the tab and the emblem at the bar's other end slide it in and out.
    auto* grip = Object::Create("grip", panel);
    grip->localPosition = {kTabRight - 5.3f - 0.3f, 0, 0};
    grip->AddComponent<BoxCollider>()->size = {0.7f, 1.1f};
    auto* more = barButton(bar, "more", "btn_more");
    auto* music = barButton(bar, "music", "btn_music_on");
    auto* rate = barButton(bar, "rate", "btn_rate");
    auto* sound = barButton(bar, "sound", "btn_sound_on");
    auto* emblem = spriteObject(bar, "emblem", "menu_emblem", {0, 0, 0});
    emblem->AddComponent<BoxCollider>()->size = {0.9f, 0.9f};

    auto* controls = Object::Create("Menu");
    auto* menu = controls->AddComponent<Menumove>();
    menu->ButtonSprite = {"btn_sound_on", "btn_sound_off", "btn_rate",   "btn_more",          "btn_music_on",
                          "btn_music_off", "",             "",           "btn_arcade",        "btn_arcade_held",
                          "btn_classic",   "btn_classic_held"};
    menu->Movebutton = {ObjRef(sound), ObjRef(rate), ObjRef(music), ObjRef(more), ObjRef(arcade), ObjRef(classic)};
    menu->bg = ObjRef(panel);
    menu->bg1 = ObjRef(stretch);
    menu->parentrender = ObjRef(bar);
    menu->main = ObjRef(middle);
    menu->isMove = false;
    controls->AddComponent<OpenSlideOut>()->menu = Ref<Menumove>(menu);
    auto* home = controls->AddComponent<Home>();
    home->HomeScreen = ObjRef(middle);

    // The band is narrowed where the screen's shape departs from 5:3; it stays wider than the buttons.
    controls->AddComponent<Screenresuluton>()->cube = ObjRef(card);

    cataloguePanel();  // opened by "more" when there is a games catalogue

    noticeLine(2.35f);  // what a tap did, when it is not plain to see
    sceneChange();

    homeFocus(controls, menu, {ObjRef(arcade), ObjRef(classic), ObjRef(emblem)},
              {ObjRef(sound), ObjRef(rate), ObjRef(music), ObjRef(more)});

    audioObjects();
}

SceneCatalog::Entry entry(GlobalConsts::SCENE_HOME, &buildHomeScene);

}  // namespace
