#pragma once
// Sprites drawn scaled, turned or flipped, kept as copies of exactly their output pixels, ready to
// blend as plain copies: jewels that turn together and explosions that grow together share one
// copy, made for the first of them and placed to the nearest pixel. A copy not drawn in a frame is
// dropped after it; the memory of dropped copies is kept a while for new ones (effects that grow a
// little every frame make copies of new sizes all the time).
//
// Memory: the copies of one frame stay within about two screens (ops beyond that are drawn without
// a copy), and spare memory within a quarter of a screen.
#include <SDL.h>

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "../FrameOps.h"
#include "../PixelRuns.h"

namespace engine::backends::sdl {

class CopyCache {
public:
    struct Copy;
    // A copy new in this frame whose pixels are still to be made (see fillCopy).
    struct PendingCopy {
        Copy* copy;
        DrawOp source;
        SDL_FRect dst;  // the source's, moved to the copy's own corner
    };

    // `op` (a sprite with readable pixels, scaled, turned or flipped) as a plain copy of its copy,
    // made now, or (`later`) left to be made by fillCopy before anything is drawn from it. None when
    // the frame's copies would outgrow their memory on an output of `outputPixels` pixels.
    std::optional<DrawOp> copyOf(const DrawOp& op, std::uint64_t frame, std::size_t outputPixels,
                                 std::vector<PendingCopy>* later = nullptr);
    // Makes rows [fromRow, toRow) of a new copy's pixels (all of them by default). Each row depends
    // on nothing but the copy's source, so bands of rows may be made on several threads at once.
    static void fillCopy(const PendingCopy& pending, int fromRow = 0, int toRow = -1);
    // The copy of `op`, if there is one, is drawn in `frame` too: kept through dropOld.
    void keepFor(const DrawOp& op, std::uint64_t frame);
    // Drops the copies not drawn in `frame`, their memory kept as spares; `trim`: the spares beyond a
    // quarter of a screen of `screenPixels` pixels are freed (the smallest first).
    void dropOld(std::uint64_t frame, std::size_t screenPixels, bool trim = true);

    std::size_t copyCount() const { return copies_.size(); }
    std::size_t copyBytes() const { return copyBytes_; }
    std::size_t spareBytes() const { return spareBytes_; }

    // Memory for a copy's pixels, left as it was when it is handed out (fillCopy writes its runs).
    struct Pixels {
        std::unique_ptr<Uint32[]> memory;
        std::size_t size = 0, capacity = 0;
        Uint32* data() const { return memory.get(); }
    };
    struct Copy {
        Pixels pixels;  // straight-alpha ARGB of `box`
        PixelRuns runs;
        SDL_Rect box{};                      // relative to the whole pixel left of and above the sprite's corner
        float fractionX = 0, fractionY = 0;  // where in its pixel the corner sat
        std::uint64_t frame = 0;             // last drawn
    };

private:
    // Ops with the same key have copies alike (the point turned about matters only to a turned copy).
    struct CopyKey {
        std::uint64_t serial;
        float width, height, angle, pivotX, pivotY;
        int flip;
        auto operator<=>(const CopyKey&) const = default;
    };
    static CopyKey keyOf(const DrawOp& op);
    static void prepare(Copy& copy);  // before its pixels are made
    Pixels spareFor(std::size_t pixels);

    std::map<CopyKey, Copy> copies_;
    std::size_t copyBytes_ = 0;
    std::vector<Pixels> spare_;
    std::size_t spareBytes_ = 0;
};

}  // namespace engine::backends::sdl
