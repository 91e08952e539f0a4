#pragma once
// The pixel rows of drawing by hand: rows of straight-alpha ARGB blended onto the window's XRGB
// pixels (tinted, faded or as they are), rows sampled from a raster scaled, turned or flipped, and
// flat rectangles. The row functions have scalar code and AVX2 code that give the same bits; which
// of the two runs is chosen once, at run time, from what the processor has.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace engine::backends::sdl {

enum class RowCode { Scalar, Avx2 };
bool hasAvx2();      // whether this processor can run the AVX2 code
RowCode rowCode();   // the code the rows run
// Runs the rows with `code` from now on (tests compare the two; AVX2 only where hasAvx2()). Not
// while anything is being drawn.
void useRowCode(RowCode code);

// `count` pixels of straight-alpha ARGB `from` over XRGB `to`, src * a + dst * (255 - a), the alpha
// scaled by `alphaMod` and the colour by the tint.
void blendRow(const Uint32* from, Uint32* to, int count, Uint32 alphaMod, Uint32 rMod, Uint32 gMod, Uint32 bMod);
// The same for a sprite only faded, not tinted (a tint of 255 leaves a channel as it is).
void blendRowFaded(const Uint32* from, Uint32* to, int count, Uint32 alphaMod);
// The same without a tint or a fade, the common case.
void blendRowPlain(const Uint32* from, Uint32* to, int count);

// One row of a scaled, turned or flipped raster (`pitch` in pixels): texel coordinates start at
// (u, v) and step by (du, dv) per pixel, in 1/65536 texels. Each pixel is the four nearest texels
// weighted by closeness and by their alpha, so that transparent texels lend no colour to the edges.
// Over the screen's pixels, tinted:
void sampleOverRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                   std::int64_t v, std::int64_t du, std::int64_t dv, Uint32 alphaMod, Uint32 rMod, Uint32 gMod,
                   Uint32 bMod);
// Into a copy, as it is (a pixel with nothing to show is transparent):
void sampleCopyRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                   std::int64_t v, std::int64_t du, std::int64_t dv);
// The same for a row that stays on one line of texels (scaled or flipped, not turned: dv is 0), to
// the same bits, faster: each texel column it reaches is read once.
void sampleLevelRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                    std::int64_t v, std::int64_t du);

// Every pixel of `r` set to `pixel`.
void setRect(SDL_Surface* screen, const SDL_Rect& r, Uint32 pixel);
// A rectangle of flat colour laid over the pixels of `r`, rounded as SDL's software fill rounds it
// (each product by 255 cut down), so that a rectangle looks the same whichever of the two draws it.
void blendRect(SDL_Surface* screen, const SDL_Rect& r, SDL_Color c);

// The output pixels of a scaled, turned or flipped copy within `part`, row by row: each pixel's
// centre is taken back through the turn, the flip and the scale to a point of the raster, which
// moves by a fixed step along a row. `row(y, x, count, u, v, du, dv)` gets the run of pixels whose
// points fall within a texel of the raster (in 1/65536 texels).
template <typename Row>
void eachRow(const SDL_FRect& dst, SDL_FPoint pivot, float angle, int flip, int textureWidth, int textureHeight,
             const SDL_Rect& part, Row row) {
    const double tw = textureWidth, th = textureHeight;
    const double px = dst.x + pivot.x, py = dst.y + pivot.y;  // turned about this point
    const double a = angle * 3.14159265358979 / 180.0, c = std::cos(a), s = std::sin(a);
    const double kx = tw / dst.w, ky = th / dst.h;
    // u = kx * (c (X - px) + s (Y - py) + px - dst.x), v = ky * (-s (X - px) + c (Y - py) + py - dst.y)
    double uX = c * kx, uY = s * kx, u0 = kx * (px - dst.x) - uX * px - uY * py;
    double vX = -s * ky, vY = c * ky, v0 = ky * (py - dst.y) - vX * px - vY * py;
    if (flip & SDL_FLIP_HORIZONTAL) uX = -uX, uY = -uY, u0 = tw - u0;
    if (flip & SDL_FLIP_VERTICAL) vX = -vX, vY = -vY, v0 = th - v0;
    const double one = 65536.0;
    for (int y = part.y; y < part.y + part.h; ++y) {
        const double yc = y + 0.5;
        double from = part.x, to = part.x + part.w;
        auto within = [&](double slope, double start, double limit) {  // start + slope * (X + 0.5) in (-1, limit + 1)
            if (std::fabs(slope) < 1e-12) {
                if (start <= -1 || start >= limit + 1) from = to;
                return;
            }
            double lo = (-1 - start) / slope - 0.5, hi = (limit + 1 - start) / slope - 0.5;
            if (lo > hi) std::swap(lo, hi);
            from = std::max(from, std::floor(lo)), to = std::min(to, std::ceil(hi) + 1);
        };
        within(uX, uY * yc + u0, tw);
        within(vX, vY * yc + v0, th);
        if (from >= to) continue;
        const int x0 = static_cast<int>(from);
        const double xc = x0 + 0.5;
        row(y, x0, static_cast<int>(to) - x0, std::llround((uX * xc + uY * yc + u0) * one),
            std::llround((vX * xc + vY * yc + v0) * one), std::llround(uX * one), std::llround(vX * one));
    }
}

}  // namespace engine::backends::sdl
