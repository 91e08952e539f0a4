#pragma once
// Paints a frame's ops into the pixels of a software window (or of the offscreen surface) with the
// program's own code instead of SDL's: plain copies blended row by row (two to six times as fast as
// SDL's blitter), sprites scaled, turned or flipped from copies of their drawn pixels (CopyCache),
// flat rectangles rounded as SDL rounds them. What lies under a backdrop that hides it is not
// drawn, and a frame with much to draw is painted in strips of rows on the painter threads.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "../FrameOps.h"
#include "CopyCache.h"
#include "Painters.h"

namespace engine::backends::sdl {

class HandPainter {
public:
    // Whether `op` is drawn as a plain copy of its pixels (its own size, on whole pixels, not
    // turned or flipped).
    static bool blendsByHand(const DrawOp& op);

    // Paints the parts (`areaCount` of them; none: the whole output, its bars in a darker shade of
    // `clear`) of the frame `ops` show onto `screen`, and adds the pixels painted to `pixelsDrawn`.
    // False, with nothing painted, when an op is one only SDL can draw.
    bool paint(SDL_Surface* screen, const Color& clear, const FrameView& view, const std::vector<DrawOp>& ops,
               const SDL_Rect* areas, int areaCount, std::uint64_t frame, long long& pixelsDrawn);
    // One op with readable pixels onto `screen` within `clip` (in a frame SDL draws the rest of).
    void blendOne(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op, const FrameView& view,
                  std::uint64_t frame);
    // The copies not drawn in `frame` are dropped (see CopyCache::dropOld).
    void dropOldCopies(std::uint64_t frame, std::size_t screenPixels) { copies_.dropOld(frame, screenPixels); }

private:
    struct Step {
        const DrawOp* op;
        std::optional<DrawOp> copy;  // a scaled, turned or flipped sprite, ready to blend
    };
    struct Band {  // rows [from, to) of a new copy
        const CopyCache::PendingCopy* copy;
        int from, to;
        long long work;
    };
    struct Strip {  // rows of the output or of a part, and what clips them
        SDL_Rect rows;
        const SDL_Rect* clip;
    };
    struct Painting {
        SDL_Surface* screen;
        const std::vector<Step>& steps;
        bool whole;  // the whole output, bars too
        Uint32 background, bars;
    };

    // The ops that reach the clips, and the pixels they cover there (`work`); false when SDL must
    // draw one of them.
    static bool stepsFor(const std::vector<DrawOp>& ops, const SDL_Rect* clips, int clipCount,
                         std::vector<Step>& steps, long long& work);
    // Gives the steps their copies; those new in this frame are made here, or returned as bands of
    // rows to be made side by side when there is much to make.
    std::vector<Band> prepareCopies(std::vector<Step>& steps, const FrameView& view, std::uint64_t frame,
                                    std::vector<CopyCache::PendingCopy>& fresh);
    static void paintStrip(const Painting& painting, const SDL_Rect& rows, const SDL_Rect& clip);
    static void drawStep(SDL_Surface* screen, const Step& step, const SDL_Rect& part);
    // Makes the bands and paints the strips, on the painter threads when there is much to do.
    void runAll(const std::vector<Band>& bands, const std::vector<Strip>& strips, const Painting& painting,
                long long work);

    // Whether the op covers columns [from, to) of every row of `r` with full opacity, for at least
    // three quarters of its width, so that nothing drawn there before it shows.
    static bool hides(const DrawOp& op, const SDL_Rect& r, int& from, int& to);
    static void blend(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op);
    static void blendTransformed(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op);
    Painters& painters();

    CopyCache copies_;
    std::unique_ptr<Painters> painters_;  // started with the first frame large enough to share
};

}  // namespace engine::backends::sdl
