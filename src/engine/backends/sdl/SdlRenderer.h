#pragma once
// Draws a frame's draw list with SDL's 2D renderer: world items through the orthographic camera
// into the letterboxed layout, then the overlay in layout pixels.
#include <cstdint>
#include <memory>

#include "../Backends.h"
#include "Letterbox.h"
#include "SdlTarget.h"
#include "SpriteTextures.h"
#include "TextTextures.h"

namespace engine::backends::sdl {

class SdlRenderer : public Renderer {
public:
    SdlRenderer(std::shared_ptr<Target> target, RenderConfig config);
    ~SdlRenderer() override;

    // Window: draws and shows the frame. Offscreen: draws it into the surface.
    void present(const DrawList& frame) override;
    bool screenshot(const DrawList& frame, const std::string& pngPath) override;

    // Draws the frame into the target without showing it.
    void draw(const DrawList& frame);
    const Target& target() const { return *target_; }

private:
    struct View {
        Letterbox box;
        SDL_Rect layout;       // the layout's rectangle in output pixels (everything is clipped to it)
        float unitPixels = 1;  // output pixels per world unit
        float referenceUnit = 1;
        Vec2 camera;
        float halfWidth = 0, halfHeight = 0;  // of the layout, reference pixels
        SDL_FPoint toOutput(const Vec2& world) const;
    };
    void drawSprite(const DrawItem& item, const View& view);
    void drawText(const DrawItem& item, const View& view);
    void drawOverlay(const OverlayItem& item, const View& view);
    static void tint(SDL_Texture* texture, const Color& color);

    std::shared_ptr<Target> target_;  // first member: outlives the textures below
    RenderConfig config_;
    SpriteTextures sprites_;
    TextTextures texts_;
    std::unique_ptr<SdlRenderer> offscreen_;  // a window's screenshots are drawn here
    std::uint64_t frame_ = 0;
};

// A renderer over a memory surface of the reference size times the density; works without a display.
std::unique_ptr<SdlRenderer> makeOffscreenRenderer(const RenderConfig& config);

}  // namespace engine::backends::sdl
