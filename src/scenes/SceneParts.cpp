/*
 * Builds the common pieces of a scene as engine objects: a helper creates an object, sets its
 * local position and hangs components on it, then returns the object or component so the caller
 * can adjust it further. The simple helpers feed the larger ones, as spriteObject does button, and
 * button backButton. Canvas layout runs in two steps: screenCanvas maps pixels to world units,
 * then canvasGroup maps layout units to reference pixels on that canvas. growOnTallScreens comes
 * after, since it multiplies the scale a group already has.
 */
#include "scenes/SceneParts.h"

#include <algorithm>

#include "menus/BGScaler.h"
#include "menus/CanvasScale.h"
#include "menus/FocusRing.h"
#include "menus/Music.h"
#include "menus/Notice.h"
#include "menus/SceneFade.h"
#include "menus/Sound.h"

using namespace engine;

namespace game {

// A null parent is accepted, as background passes one to put its sprite at the scene's root.
GameObject* spriteObject(GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos,
                         Vec3 scale) {
    auto* o = Object::Create(name, parent);
    o->localPosition = pos;
    o->localScale = scale;
    o->AddComponent<SpriteDisplay>()->sprite = sprite;
    return o;
}

TextLabel* label(GameObject* parent, const std::string& name, const std::string& text, Vec3 pos, float size,
                 Color color, int align) {
    auto* o = Object::Create(name, parent);
    o->localPosition = pos;
    auto* t = o->AddComponent<TextLabel>();
    t->text = text;
    t->size = size;
    t->color = color;
    t->align = align;
    return t;
}

Animator* animator(GameObject* o, const std::string& controller, bool enabled) {
    auto* a = o->AddComponent<Animator>();
    a->controller = controller;
    a->SetEnabled(enabled);
    return a;
}

GameObject* button(GameObject* parent, const std::string& name, const std::string& sprite, Vec3 pos, Vec2 size) {
    auto* b = spriteObject(parent, name, sprite, pos);
    b->AddComponent<BoxCollider>()->size = size;
    return b;
}

GameObject* backButton(GameObject* parent, const std::string& name, Vec3 pos) {
    auto* b = button(parent, name, "btn_back", pos, {0.9f, 0.9f});
    // Added disabled, so the press animation doesn't run just because the scene was built.
    animator(b, "button_press", false);
    return b;
}

GameObject* pageDots(GameObject* parent, int pages, float y) {
    auto* dots = Object::Create("PageDots", parent);
    // Half the row's length to the left, so the row is centred on x = 0: three pages start at -0.5
    // and give -0.5, 0 and 0.5; a single page sits at 0.
    const float left = -0.25f * static_cast<float>(pages - 1);
    for (int i = 0; i < pages; ++i)
        spriteObject(dots, "dot" + std::to_string(i + 1), i == 0 ? "page_dot_current" : "page_dot_other",
                     {left + 0.5f * static_cast<float>(i), y, 0});
    return dots;
}

void noticeLine(float y) {
    NoticeLook look;
    look.plate = "notice_plate";
    // Its share of the height, and the width's fit, as a canvas group's.
    look.at = {0, -5 + y};
    // The view is 10 * width / height units wide and the layout six, so this is 1 at 480 x 800 and
    // 0.75 at 1080 x 2400.
    look.scale = 10 * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height()) / 6;
    NoticeLine::SetLook(look);
}

void sceneChange() {
    auto* fade = Object::Create("SceneFade")->AddComponent<SceneFade>();
    fade->texture = "fade";
    fade->color = kNight;
}

void audioObjects() {
    auto* musicObj = Object::Create("Music");
    auto* musicSource = musicObj->AddComponent<AudioSource>();
    musicSource->clip = "music";
    musicSource->loop = true;
    musicSource->volume = 0.6f;  // the loop sits under the effects, so a burst of them never clips
    musicObj->AddComponent<Music>();
    auto* soundObj = Object::Create("Sound");
    soundObj->AddComponent<AudioSource>()->loop = false;
    soundObj->AddComponent<Sound>()->aclip = {"jewelclr", "boom",     "bliz",  "elec", "unswap", "icecash",
                                              "lockcash", "click", "pass", "fail", "tick",  "star",
                                              "locked"};
}

FocusRing* focusRing() {
    auto* holder = Object::Create("FocusRing");
    auto* ring = holder->AddComponent<FocusRing>();
    // In world units at the scene's root: the ring goes round a button wherever it is.
    auto* look = Object::Create("look", holder);
    animator(look, "focus_ring");
    // The eight pieces all start at the origin; only their names tell them apart here.
    for (const char* corner : {"tl", "tr", "bl", "br"}) spriteObject(look, corner, "focus_corner", {0, 0, 0});
    for (const char* edge : {"top", "bottom", "left", "right"}) spriteObject(look, edge, "focus_edge", {0, 0, 0});
    // Only the child is switched off; the holder carrying the FocusRing stays active.
    look->SetActive(false);
    ring->Look = ObjRef(look);
    return ring;
}

GameObject* background(const std::string& sprite, float z) {
    auto* bg = spriteObject(nullptr, "Background", sprite, {0, 0, z});
    bg->AddComponent<BGScaler>();
    return bg;
}

GameObject* screenCanvas(GameObject* parent, float z) {
    auto* canvas = Object::Create("Canvas", parent);
    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float ortho = Camera::orthographicSize();
    const float unit = 2 * ortho / H;  // world units per screen pixel
    // Moves the origin from the view's centre to its bottom-left corner: with an orthographic size
    // of 5 at 480 x 800, a pixel is 0.0125 units and the corner is at (-3, -5).
    canvas->localPosition = {-0.5f * W * unit, -ortho, z};
    canvas->localScale = {unit, unit, 1};
    return canvas;
}

GameObject* canvasGroup(GameObject* canvas, const std::string& name, Vec2 at) {
    // Pixels of the 480 x 800 layout per unit.
    constexpr float kUnitPixels = CanvasScale::kReferenceHeight / 10;
    auto* group = Object::Create(name, canvas);
    // `at` counts from the layout's middle, while the canvas counts from its corner: (0, 5)
    // becomes (240, 800) in reference pixels.
    group->localPosition = {CanvasScale::kReferenceWidth / 2 + at.x * kUnitPixels,
                            CanvasScale::kReferenceHeight / 2 + at.y * kUnitPixels, 0};
    group->localScale = {kUnitPixels, kUnitPixels, 1};
    group->AddComponent<CanvasScale>()->gObject = ObjRef(group);
    return group;
}

float tallness() {
    const float aspect = static_cast<float>(Screen::height()) / static_cast<float>(Screen::width());
    // A 1080 x 2400 screen gives 2.22 * 0.6, about 1.33; anything wider than 5:3 would fall below
    // 1 and is held there.
    return std::max(1.0f, aspect * CanvasScale::kReferenceWidth / CanvasScale::kReferenceHeight);
}

void growOnTallScreens(GameObject* group, float most) {
    // With a tallness of 1.33 and `most` at 1.2, the group grows by 1.2. Calling this twice on one
    // group compounds the growth.
    const float g = std::min(tallness(), most);
    group->localScale = {group->localScale.x * g, group->localScale.y * g, group->localScale.z};
}

}  // namespace game
