#include "scenes/SceneParts.h"

#include "menus/Music.h"
#include "menus/Sound.h"

using namespace engine;

namespace game {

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

void pageDots(GameObject* parent, int pages, float y) {
    auto* dots = Object::Create("PageDots", parent);
    const float left = -0.25f * static_cast<float>(pages - 1);
    for (int i = 0; i < pages; ++i)
        spriteObject(dots, "dot" + std::to_string(i + 1), i == 0 ? "page_dot_current" : "page_dot_other",
                     {left + 0.5f * static_cast<float>(i), y, 0});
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
                                              "lockcash", "click", "pass", "fail", "tick",  "star"};
}

}  // namespace game
