#pragma once
// Fitting the reference layout into an output of any size: the largest centred rectangle with the
// layout's aspect. What is left over on the sides (or above and below) are the bars.
// Plain arithmetic, shared by drawing and by the pointer conversion so the two always agree.
#include <algorithm>
#include <cmath>

namespace engine::backends {

struct Letterbox {
    float scale = 1;                  // output pixels per reference pixel
    int offsetX = 0, offsetY = 0;     // top-left corner of the layout, output pixels
    int width = 0, height = 0;        // size of the layout, output pixels

    static Letterbox fit(int outputWidth, int outputHeight, int referenceWidth, int referenceHeight) {
        Letterbox b;
        if (outputWidth <= 0 || outputHeight <= 0 || referenceWidth <= 0 || referenceHeight <= 0) return b;
        b.scale = std::min(static_cast<float>(outputWidth) / static_cast<float>(referenceWidth),
                           static_cast<float>(outputHeight) / static_cast<float>(referenceHeight));
        b.width = std::min(outputWidth, static_cast<int>(std::lround(static_cast<float>(referenceWidth) * b.scale)));
        b.height = std::min(outputHeight, static_cast<int>(std::lround(static_cast<float>(referenceHeight) * b.scale)));
        b.offsetX = (outputWidth - b.width) / 2;
        b.offsetY = (outputHeight - b.height) / 2;
        return b;
    }

    // Output pixel -> reference pixel (may fall outside the layout when the point is on a bar).
    float toReferenceX(float x) const { return (x - static_cast<float>(offsetX)) / scale; }
    float toReferenceY(float y) const { return (y - static_cast<float>(offsetY)) / scale; }
    // Reference pixel -> output pixel.
    float toOutputX(float x) const { return static_cast<float>(offsetX) + x * scale; }
    float toOutputY(float y) const { return static_cast<float>(offsetY) + y * scale; }
};

// Raster sizes for vector art and text. Drawing sizes are rounded up to a small set of steps so an
// object that grows or shrinks over a few frames reuses a handful of rasters instead of making one
// per frame: multiples of 8 pixels, about 8 % apart above 100 pixels.
inline int rasterBucket(float pixels) {
    pixels = std::min(pixels, 65536.0f);
    int v = 8;
    while (static_cast<float>(v) < pixels) v += std::max(8, static_cast<int>(static_cast<float>(v) * 0.08f) / 8 * 8);
    return v;
}

// Font sizes: whole pixels up to 32, then about 4 % apart.
inline int textBucket(float pixels) {
    pixels = std::min(pixels, 4096.0f);
    if (!(pixels > 1.0f)) return 1;
    if (pixels <= 32.0f) return static_cast<int>(std::ceil(pixels));
    int v = 32;
    while (static_cast<float>(v) < pixels) v += std::max(1, static_cast<int>(std::ceil(static_cast<float>(v) * 0.04f)));
    return v;
}

}  // namespace engine::backends
