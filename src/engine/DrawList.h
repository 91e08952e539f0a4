#pragma once
#include <string>
#include <vector>

#include "Vec.h"

namespace engine {

// What one frame shows, in world units, back to front. Built by the engine from the scene;
// a renderer only turns it into pixels.
struct DrawItem {
    enum class Kind { Sprite, Text } kind = Kind::Sprite;
    std::string sprite;   // sprite name (Kind::Sprite)
    std::string text;     // label text (Kind::Text)
    Vec2 center;          // world position of the sprite's centre / the label's anchor
    Vec2 size;            // world size (negative components flip); for text: (0, line height)
    float rotation = 0;   // degrees, counter-clockwise
    Color color;
    int align = 0;        // text: -1 left, 0 centre, 1 right
    bool bold = true;
    float room = 0;       // text: the width the layout gives it (world units; wider, drawn smaller), 0: no bound
    bool operator==(const DrawItem&) const = default;
};

// Immediate-mode overlay: rectangles in pixels of the screen, origin top-left.
struct OverlayItem {
    std::string sprite;
    float x = 0, y = 0, w = 0, h = 0;  // top-left origin
    Color color;
    int depth = 0;                     // lower depth is drawn later (in front)
    bool operator==(const OverlayItem&) const = default;
};

struct DrawList {
    Vec2 cameraPosition{0, 0};
    float orthographicSize = 5;
    int screenWidth = 480, screenHeight = 800;  // the picture's size in pixels (see Engine::screenWidth)
    Color clearColor{0.08f, 0.06f, 0.16f, 1};
    std::vector<DrawItem> items;       // already in drawing order
    std::vector<OverlayItem> overlay;  // already in drawing order
    std::string caption;               // lines shown last, small, in the top-left corner (frame figures)
    // The same list shows the same picture (once the art it names is ready).
    bool operator==(const DrawList&) const = default;
};

}  // namespace engine
