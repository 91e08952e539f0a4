#pragma once
// Building blocks of the scene layouts: sprites, labels, buttons, animators and the audio
// objects every scene brings along.
#include <string>

#include "engine/Api.h"

class FocusRing;

namespace game {

// The game's two text colours: dark ink on light panels, and small light captions.
inline const engine::Color kInk{0.16f, 0.18f, 0.34f, 1};
inline const engine::Color kCaption{0.93f, 0.9f, 1.0f, 0.85f};
// The night the splash fades from and to, and the scenes come up out of.
inline const engine::Color kNight{0.05f, 0.04f, 0.13f, 1};

engine::GameObject* spriteObject(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                                 engine::Vec3 pos, engine::Vec3 scale = {1, 1, 1});
engine::TextLabel* label(engine::GameObject* parent, const std::string& name, const std::string& text,
                         engine::Vec3 pos, float size, engine::Color color = {1, 1, 1, 1}, int align = 0);
engine::Animator* animator(engine::GameObject* o, const std::string& controller, bool enabled = true);
// A tappable button: a named object with a sprite and a collider (in the object's units).
engine::GameObject* button(engine::GameObject* parent, const std::string& name, const std::string& sprite,
                           engine::Vec3 pos, engine::Vec2 size = {1, 1});
// A back button, with the press animation that tapping it plays.
engine::GameObject* backButton(engine::GameObject* parent, const std::string& name, engine::Vec3 pos);
// A row of page dots ("PageDots", one child a page) centred at height y, half a unit apart; the
// first page's is gold. The selection controllers change which one shows the current page.
engine::GameObject* pageDots(engine::GameObject* parent, int pages, float y);
// The width a world's title ribbon (world_title_N) leaves its name, in the ribbon's units.
constexpr float kRibbonRoom = 2.7f;
// And the level banner's ribbon (level_banner) its word.
constexpr float kBannerRoom = 2.3f;
// The three worlds' names, by world index (in English: tr() them where they are shown).
inline const char* const kWorldNames[] = {engine::N_("Dawn Meadow"), engine::N_("Deep Sea"), engine::N_("Night Sky")};
// Where this scene shows the notice line (see Notice): at height y above the bottom edge at
// 480 x 800 (on other screens it keeps that share of the height), fitted to the width.
void noticeLine(float y);
// The fade from one scene into the next (see SceneFade); it survives scene loads.
void sceneChange();
// The music and sound players; they survive scene loads, and a second copy removes itself.
void audioObjects();
// The ring the keys and a gamepad move between buttons (hidden until they are used); the scene
// adds its layers of buttons.
FocusRing* focusRing();

// ---------------------------------------------------------------- fitting the screen
// Scenes are laid out for 480 x 800 (six by ten units); the camera always shows ten units of
// height, so the width shown follows the screen's shape.

// A background that covers the whole view, whatever the screen's shape.
engine::GameObject* background(const std::string& sprite, float z = 10);
// A screen canvas at depth z: its units are the screen's pixels from the bottom-left corner.
// Everything on it is drawn at its depth, in scene order.
engine::GameObject* screenCanvas(engine::GameObject* parent, float z);
// A group on the canvas whose origin is the point `at` of the 480 x 800 layout (in units: (0, 5)
// the top edge's middle, (0, -5) the bottom edge's). Its children are laid out in units as for
// 480 x 800; the group keeps their shape, fits the screen's width, and keeps its origin's share
// of the height: a group at the top stays at the top.
engine::GameObject* canvasGroup(engine::GameObject* canvas, const std::string& name, engine::Vec2 at);
// How much taller than 5:3 the screen is (1 at 5:3 and wider, 1.4 at 21:9). A menu's groups keep
// their share of the height; a group whose middle is its origin is so spread over a tall screen.
float tallness();
// Lets a group on a tall screen grow beyond the width's fit, by the screen's tallness but by no
// more than `most` (what its width or its neighbours allow).
void growOnTallScreens(engine::GameObject* group, float most);

}  // namespace game
