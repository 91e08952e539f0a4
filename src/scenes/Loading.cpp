// The splash scene "Loading": the game's emblem and name behind a fade overlay that clears, a
// while later darkens again, and gives way to the home menu.
//
// World layout (the camera shows ten units of height, y -5..5; lower z is nearer):
//   background        z 10, stretched over the view
//   emblem, name      on a canvas at z -1, around the middle
//   the maker's name  on the canvas, at the bottom
//   the overlay       drawn over everything by "Screen"
#include "engine/Api.h"
#include "menus/Fading.h"
#include "menus/loadingwait.h"
#include "scenes/GlobalConsts.h"
#include "scenes/SceneCatalog.h"
#include "scenes/SceneParts.h"

using namespace engine;
using namespace game;

namespace {

void buildLoading(Engine&) {
    background("bg_3");

    auto* canvas = screenCanvas(nullptr, -1);
    auto* middle = canvasGroup(canvas, "Splash", {0, 0});
    spriteObject(middle, "emblem", "splash_logo", {0, 0.7f, 0});
    label(middle, "name", "Lodestar", {0, -1.95f, 0}, 0.95f);
    label(middle, "tagline", tr("Follow the star"), {0, -2.75f, 0}, 0.34f, kCaption);
    auto* bottom = canvasGroup(canvas, "Maker", {0, -5});
    label(bottom, "maker", "Lodestar Games", {0, 0.55f, 0}, 0.26f, kCaption);

    // "Screen" carries the overlay and the timing; the overlay is the plain square in the night's colour.
    Overlay::setColor(kNight);
    auto* screen = Object::Create("Screen");
    screen->AddComponent<Fading>()->fadeOutTexture = "fade";
    screen->AddComponent<loadingwait>();

    noticeLine(1.3f);  // a window's messages (a recording kept)
    sceneChange();
    audioObjects();
}

SceneCatalog::Entry entry(GlobalConsts::SCENE_LOADING, &buildLoading);

}  // namespace
