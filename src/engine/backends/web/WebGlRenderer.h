#pragma once
// Draws a frame's draw list into the page's canvas with WebGL: world items through the
// orthographic camera into the letterboxed layout, then the overlay in layout pixels. Sprites and
// texts become textures drawn by the browser; quads are batched while they share a texture.
#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "../Backends.h"
#include "../Letterbox.h"
#include "SpriteTextures.h"
#include "TextTextures.h"

namespace engine::backends::web {

class WebGlRenderer : public Renderer {
public:
    explicit WebGlRenderer(RenderConfig config);
    ~WebGlRenderer() override;

    void present(const DrawList& frame) override;
    // The page is drawn by the browser; a screenshot is taken of the page itself.
    bool screenshot(const DrawList& frame, const std::string& pngPath) override;

    // After the browser gave the WebGL context back: everything made on the old one is gone.
    void contextRestored();
    // The reference layout of the last frame and where it sits in the canvas (for the pointer).
    Letterbox letterbox() const { return box_; }
    int referenceWidth() const { return referenceWidth_; }
    int referenceHeight() const { return referenceHeight_; }
    std::size_t textureBytes() const { return sprites_.bytes() + texts_.bytes(); }
    // Whether the last present drew: a frame that shows what the canvas shows already is not drawn.
    bool presented() const { return presented_; }

private:
    struct Corner {
        float x, y;  // output pixels
        float u, v;
    };
    struct View {
        Letterbox box;
        float unitPixels = 1;  // output pixels per world unit
        float referenceUnit = 1;
        Vec2 camera;
        float halfWidth = 0, halfHeight = 0;  // of the layout, reference pixels
        float outputWidth = 1, outputHeight = 1;
        float toOutputX(const Vec2& world) const;
        float toOutputY(const Vec2& world) const;
    };
    void setUp();
    void drawSprite(const DrawItem& item, const View& view);
    void drawText(const DrawItem& item, const View& view);
    void drawOverlay(const OverlayItem& item, const View& view);
    bool hidesLayout(const OverlayItem& item);
    // A w x h rectangle whose corner (0, 0) is `offset` from `pivot`, turned by `degrees`
    // counter-clockwise about the pivot; `flipX`/`flipY` mirror the texture.
    void quad(GLuint texture, float pivotX, float pivotY, float offsetX, float offsetY, float w, float h,
              float degrees, bool flipX, bool flipY, const Color& color, const View& view);
    void flush();

    RenderConfig config_;
    SpriteTextures sprites_;
    TextTextures texts_;
    GLuint program_ = 0, buffer_ = 0, white_ = 0;
    GLint positionAttribute_ = -1, uvAttribute_ = -1, colorAttribute_ = -1;
    GLuint batchTexture_ = 0;
    std::vector<float> vertices_;
    Letterbox box_;
    int referenceWidth_ = 480, referenceHeight_ = 800;
    std::uint64_t frame_ = 0;
    // What the canvas shows: the last frame drawn, at that canvas size, and whether every sprite in
    // it was drawn from its own raster (else the same list is drawn again until it is).
    DrawList shown_;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool shownWhole_ = false;
    bool presented_ = false;
};

}  // namespace engine::backends::web
