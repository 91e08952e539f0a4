#pragma once
// A frame as the window renderer draws it: copies of textures and filled rectangles in output
// pixels (DrawOp), placed through the view of the frame's draw list (FrameView), and how a frame
// compares with the one shown before it: the same draw list or not, and which parts of the output
// changed.
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "../../DrawList.h"
#include "../Letterbox.h"
#include "PixelRuns.h"

namespace engine::backends::sdl {

// Where the world and the layout of a draw list fall on the output.
struct FrameView {
    Letterbox box;
    SDL_Rect layout{};     // the layout's rectangle in output pixels (everything is clipped to it)
    float unitPixels = 1;  // output pixels per world unit
    float referenceUnit = 1;
    Vec2 camera;
    float halfWidth = 0, halfHeight = 0;  // of the layout, reference pixels
    int outputWidth = 0, outputHeight = 0;

    // The view of `frame` on an output of the given size; a frame that names no screen size has
    // the reference one.
    static FrameView of(const DrawList& frame, int outputWidth, int outputHeight, int referenceWidth,
                        int referenceHeight);
    SDL_FPoint toOutput(const Vec2& world) const;
    bool coversOutput(const SDL_FRect& r) const {  // every output pixel lies in it
        return r.x <= 0 && r.y <= 0 && r.x + r.w >= static_cast<float>(outputWidth) &&
               r.y + r.h >= static_cast<float>(outputHeight);
    }
};

// One copy of a texture (or a filled rectangle) in output pixels.
struct DrawOp {
    SDL_Texture* texture = nullptr;  // null: a rectangle filled with `color`
    std::uint64_t serial = 0;
    SDL_FRect dst{};
    float angle = 0;  // degrees, clockwise on screen
    SDL_FPoint pivot{};
    bool pivoted = false;
    int flip = 0;
    SDL_Color color{255, 255, 255, 255};
    const Uint32* pixels = nullptr;  // software: the texture's ARGB8888 pixels, when readable
    int pitch = 0, textureWidth = 0, textureHeight = 0;
    const PixelRuns* runs = nullptr;  // where the pixels are see-through or solid, when known

    // Shows the same pixels in the same place.
    bool operator==(const DrawOp& o) const;
    SDL_Rect bounds() const;  // every pixel it may touch
    // The point it turns about, from dst's corner.
    SDL_FPoint turnedAbout() const { return pivoted ? pivot : SDL_FPoint{dst.w * 0.5f, dst.h * 0.5f}; }
};

bool sameRect(const SDL_FRect& a, const SDL_FRect& b);
bool overlaps(const SDL_Rect& a, const SDL_Rect& b);

// Whether two draw lists show the same picture (item for item, the camera, the screen, the colour).
bool sameList(const DrawList& a, const DrawList& b);

// Changed parts are found on a grid of tiles this many pixels wide.
constexpr int kChangeTile = 16;

// The parts of `layout` that `ops` draw differently from `shown` (the ops on the output now), as a
// few rectangles of whole tiles; none when both show the same.
std::vector<SDL_Rect> changedAreas(const std::vector<DrawOp>& shown, const std::vector<DrawOp>& ops,
                                   const SDL_Rect& layout);

}  // namespace engine::backends::sdl
