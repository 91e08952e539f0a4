#pragma once
// Draws a frame's draw list with SDL's 2D renderer: world items through the orthographic camera
// onto the screen's rectangle of the output (the whole output, or its middle with bars), then the
// overlay in screen pixels. The renderer itself: presenting, drawing, screenshots and the textures
// it owns. Its pieces:
//   FrameGatherer  the draw list turned into copies and fills in output pixels (DrawOps)
//   FrameOps       those ops, and how a frame compares with the last (sameList, changedAreas)
//   software/      drawing by hand into a software window's memory: HandPainter (the frame in
//                  strips on the Painters), CopyCache (scaled and turned copies), PixelRows (the
//                  scalar and AVX2 row code)
//
// When a frame's list of ops is the same as the last one shown, nothing is drawn or shown at all.
// In a window drawn in software the picture stays in the window's memory between frames, so only
// the parts that changed are drawn again and handed to the display (showChanged); a GPU draws the
// whole frame through SDL whenever anything changed (showWhole, paint, drawOp). Drawn in software,
// the program blends every copy into the pixels itself (SDL draws the frame only when a copy cannot
// be read or is a turned flat rectangle).
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "../Backends.h"
#include "FrameGatherer.h"
#include "FrameOps.h"
#include "SdlTarget.h"
#include "SpriteTextures.h"
#include "TextTextures.h"
#include "software/HandPainter.h"

namespace engine::backends::sdl {

class SdlRenderer : public Renderer {
public:
    SdlRenderer(std::shared_ptr<Target> target, RenderConfig config);
    ~SdlRenderer() override;

    // Window: draws and shows the frame (or leaves the window as it is when nothing changed).
    // Offscreen: draws it into the surface.
    void present(const DrawList& frame) override;
    // Draws the frame complete (every sprite from its own raster) to a PNG: offscreen into the
    // surface, a window into an offscreen renderer of the screen's size. False, with the reason
    // logged, when it cannot be drawn or written.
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
    FrameView viewOf(const DrawList& frame) const;
    // Whether the frame is the still picture on show, its rasters unchanged: nothing to do.
    bool standsStill(const DrawList& frame, const FrameView& view);
    // The whole frame drawn and shown (a GPU, or a software window's first or resized frame).
    void showWhole(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops);
    // A software window: the parts that changed drawn and handed to the display.
    void showChanged(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops);
    // Draws the frame (within `area`, else all of it): by hand where it can, else through SDL.
    void paint(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops, const SDL_Rect* area);
    void drawOp(const DrawOp& op);  // one op through SDL
    SDL_Surface* handSurface() const;  // the pixels the HandPainter draws into, if it can
    void dropOldCopies();
    void evictNow();

    std::shared_ptr<Target> target_;  // first member: outlives the textures below
    RenderConfig config_;
    SpriteTextures sprites_;
    TextTextures texts_;
    FrameGatherer gatherer_;
    HandPainter hand_;
    std::unique_ptr<SdlRenderer> offscreen_;  // a window's screenshots are drawn here
    std::uint64_t frame_ = 0;
    std::vector<DrawOp> shown_;  // what the window shows now
    // The list of a picture standing still (drawn from its own rasters, as the list before it):
    // while the frames bring the same list and no raster comes back from the workers, they are not
    // gathered again (one that comes back may be a better one for a sprite already shown).
    std::optional<DrawList> still_;
    std::uint64_t stillHandedBack_ = 0;
    int shownWidth_ = 0, shownHeight_ = 0;
    bool presented_ = false;
    bool prewarmed_ = false;  // the small sprites' rasters were asked for (once the first frame is out)
    long long pixelsDrawn_ = 0;
    double presentSeconds_ = 0;
};

// A renderer over a memory surface of the output size (else the screen's) times the density; works
// without a display.
std::unique_ptr<SdlRenderer> makeOffscreenRenderer(const RenderConfig& config);

}  // namespace engine::backends::sdl
