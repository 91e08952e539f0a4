#pragma once
// Draws a frame's draw list with SDL's 2D renderer: world items through the orthographic camera
// onto the screen's rectangle of the output (the whole output, or its middle with bars), then the
// overlay in screen pixels.
//
// A frame is first turned into a list of copies and fills in output pixels. When that list is
// the same as the last one shown, nothing is drawn or shown at all. In a window drawn in software
// the picture stays in the window's memory between frames, so only the parts that changed are
// drawn again and handed to the display; a GPU draws the whole frame whenever anything changed.
// Drawn in software, the program blends every copy into the pixels itself (SDL draws the frame only
// when a copy cannot be read or is a turned flat rectangle), a frame with much to draw in strips of
// rows on a few threads.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "../Backends.h"
#include "../Letterbox.h"
#include "SdlTarget.h"
#include "SpriteTextures.h"
#include "TextTextures.h"

namespace engine::backends::sdl {

class SdlRenderer : public Renderer {
public:
    SdlRenderer(std::shared_ptr<Target> target, RenderConfig config);
    ~SdlRenderer() override;

    // Window: draws and shows the frame (or leaves the window as it is when nothing changed).
    // Offscreen: draws it into the surface.
    void present(const DrawList& frame) override;
    bool screenshot(const DrawList& frame, const std::string& pngPath) override;

    // Draws the whole frame into the target without showing it; `complete`: every sprite from its
    // own raster, waiting for them as long as it takes (screenshots).
    void draw(const DrawList& frame, bool complete = false);
    const Target& target() const { return *target_; }

    // What the last present did: whether a new picture went to the display, how many output
    // pixels were drawn again, and the seconds the game spent handing it over (where the display
    // takes it on a thread of its own, what the game waited for the last one).
    bool presented() const { return presented_; }
    long long pixelsDrawn() const { return pixelsDrawn_; }
    double presentSeconds() const { return presentSeconds_; }
    std::size_t textureBytes() const { return sprites_.bytes(); }

private:
    struct View {
        Letterbox box;
        SDL_Rect layout;       // the layout's rectangle in output pixels (everything is clipped to it)
        float unitPixels = 1;  // output pixels per world unit
        float referenceUnit = 1;
        Vec2 camera;
        float halfWidth = 0, halfHeight = 0;  // of the layout, reference pixels
        int outputWidth = 0, outputHeight = 0;
        SDL_FPoint toOutput(const Vec2& world) const;
        bool coversOutput(const SDL_FRect& r) const {  // every output pixel lies in it
            return r.x <= 0 && r.y <= 0 && r.x + r.w >= static_cast<float>(outputWidth) &&
                   r.y + r.h >= static_cast<float>(outputHeight);
        }
    };
    // One copy of a texture (or a filled rectangle) in output pixels.
    struct Op {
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
        bool operator==(const Op& o) const;
        SDL_Rect bounds() const;  // every pixel it may touch
        // The point it turns about, from dst's corner.
        SDL_FPoint turnedAbout() const { return pivoted ? pivot : SDL_FPoint{dst.w * 0.5f, dst.h * 0.5f}; }
    };

    View viewOf(const DrawList& frame) const;
    void gather(const DrawList& frame, const View& view, std::vector<Op>& ops, bool complete = false);
    void collect(const DrawList& frame, const View& view, std::vector<Op>& ops);
    bool usable(const SpriteTextures::Texture& t, Op& op);
    bool solidFill(const std::string& sprite, Op& op) const;  // flat art: a rectangle of its colour
    void addSprite(const DrawItem& item, const View& view, std::vector<Op>& ops);
    void addText(const DrawItem& item, const View& view, std::vector<Op>& ops);
    void addOverlay(const OverlayItem& item, const View& view, std::vector<Op>& ops);
    void addCaption(const std::string& caption, const View& view, std::vector<Op>& ops);
    void paint(const DrawList& frame, const View& view, const std::vector<Op>& ops, const SDL_Rect* area);
    // Paints the parts (`areaCount` of them; none: the whole output) without SDL, or returns false
    // when a copy needs SDL.
    bool paintByHand(SDL_Surface* screen, const DrawList& frame, const View& view, const std::vector<Op>& ops,
                     const SDL_Rect* areas, int areaCount);
    SDL_Surface* handSurface() const;  // the pixels paintByHand draws into, if it can
    void drawOp(const Op& op);
    static bool blendsByHand(const Op& op);
    static bool hides(const Op& op, const SDL_Rect& r, int& from, int& to);  // see the definition
    static void blend(SDL_Surface* screen, const SDL_Rect& clip, const Op& op);
    static void blendTransformed(SDL_Surface* screen, const SDL_Rect& clip, const Op& op);
    struct PendingCopy;
    // `later`: a new copy's pixels are left to be made by fillCopy, else made at once.
    std::optional<Op> transformedCopy(const Op& op, const View& view, std::vector<PendingCopy>* later = nullptr);
    struct Copy;
    static void prepareCopy(Copy& copy);  // before its pixels are made
    // Makes rows [fromRow, toRow) of a new copy's pixels (all of them by default).
    static void fillCopy(const PendingCopy& pending, int fromRow = 0, int toRow = -1);
    // Those not drawn in the frame just drawn (`trim`: spares beyond what is kept are freed).
    void dropOldCopies(bool trim = true);
    std::vector<SDL_Rect> changedAreas(const std::vector<Op>& ops, const View& view) const;
    void evictNow();

    std::shared_ptr<Target> target_;  // first member: outlives the textures below
    RenderConfig config_;
    SpriteTextures sprites_;
    TextTextures texts_;
    std::unique_ptr<SdlRenderer> offscreen_;  // a window's screenshots are drawn here
    // Software drawing: sprites scaled, turned or flipped, as copies ready to blend (see transformedCopy).
    struct CopyKey {
        std::uint64_t serial;
        float width, height, angle, pivotX, pivotY;
        int flip;
        auto operator<=>(const CopyKey&) const = default;
    };
    static CopyKey copyKey(const Op& op);  // copies of ops with the same key are alike
    // Memory for a copy's pixels, left as it was when it is handed out (fillCopy writes its runs).
    struct Pixels {
        std::unique_ptr<Uint32[]> memory;
        std::size_t size = 0, capacity = 0;
        Uint32* data() const { return memory.get(); }
    };
    struct Copy {
        Pixels pixels;  // straight-alpha ARGB of `box`
        PixelRuns runs;
        SDL_Rect box{};              // relative to the whole pixel left of and above the sprite's corner
        float fractionX = 0, fractionY = 0;  // where in its pixel the corner sat
        std::uint64_t frame = 0;             // last drawn
    };
    struct PendingCopy {
        Copy* copy;
        Op source;
        SDL_FRect dst;  // the source's, moved to the copy's own corner
    };
    std::map<CopyKey, Copy> copies_;
    std::size_t copyBytes_ = 0;
    // Pixels of copies dropped lately, kept for new ones (effects that grow a little every frame
    // make copies of new sizes all the time), up to about a quarter of a screen.
    std::vector<Pixels> spare_;
    std::size_t spareBytes_ = 0;
    Pixels spareFor(std::size_t pixels);
    class Painters;
    Painters& painters();
    std::unique_ptr<Painters> painters_;  // started with the first frame large enough to share
    std::uint64_t frame_ = 0;
    std::vector<Op> shown_;  // what the window shows now
    // The list of a picture standing still (drawn from its own rasters, as the list before it):
    // while the frames bring the same list and no raster comes back from the workers, they are not
    // gathered again (one that comes back may be a better one for a sprite already shown).
    std::optional<DrawList> still_;
    std::uint64_t stillHandedBack_ = 0;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool presented_ = false;
    bool waiting_ = false;
    bool standIn_ = false;  // a sprite of the frame being gathered is drawn from another size's raster
    bool prewarmed_ = false;  // a sprite of the frame being gathered has no raster yet
    long long pixelsDrawn_ = 0;
    double presentSeconds_ = 0;
};

// A renderer over a memory surface of the output size (else the screen's) times the density; works
// without a display.
std::unique_ptr<SdlRenderer> makeOffscreenRenderer(const RenderConfig& config);

}  // namespace engine::backends::sdl
