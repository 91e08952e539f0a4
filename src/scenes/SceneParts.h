#pragma once
// Building blocks of the scene layouts: sprites, labels, buttons, animators and the audio
// objects every scene brings along.
#include <string>

#include "engine/Api.h"

namespace game {

// The game's two text colours: dark ink on light panels, and small light captions.
inline const engine::Color kInk{0.16f, 0.18f, 0.34f, 1};
inline const engine::Color kCaption{0.93f, 0.9f, 1.0f, 0.85f};

engine::GameObject* spriteObject(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                 engine::Vec3 pos, engine::Vec3 scale = {1, 1, 1});
engine::TextLabel* label(engine::GameObject* parent, const std::string& name, const std::string& text,
                         engine::Vec3 pos, float size, engine::Color color = {1, 1, 1, 1}, int align = 0);
engine::Animator* animator(engine::GameObject* o, const std::string& controller, bool enabled = true);
// A tappable button: a named object with a sprite and a collider (in the object's units).
engine::GameObject* button(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                           engine::Vec3 pos, engine::Vec2 size = {1, 1});
// A row of page dots centred at height y, half a unit apart; the first page's is gold. The
// selection controllers change which one shows the current page.
void pageDots(engine::GameObject* parent, int pages, float y);
// The three worlds' names, by world index.
inline const char* const kWorldNames[] = {"Dawn Meadow", "Deep Sea", "Night Sky"};
// The music and sound players; they survive scene loads, and a second copy removes itself.
void audioObjects();

}  // namespace game
