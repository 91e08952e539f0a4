#pragma once
// A raster kept packed while nothing draws it, as an LZ4 block of its pixels (rows end to end).
// Vector art is mostly runs of one colour and rows that repeat the row above, so it packs to about
// a quarter of its pixels at sprite sizes, and unpacking costs about as much as copying the raster
// a few times over. Lossless: unpacking gives back every pixel as it was.
#include <cstdint>
#include <vector>

namespace engine::backends::sdl {

struct PackedPixels {
    std::vector<std::uint8_t> bytes;
    int width = 0, height = 0;

    bool empty() const { return bytes.empty(); }

    // Pixels are any 32-bit values, `pitch` in pixels. Empty when they cannot be packed (a raster
    // past LZ4's 2 GB).
    static PackedPixels of(const std::uint32_t* pixels, int pitch, int width, int height);
    // Writes the pixels into `out` (`pitch` in pixels; what lies past each row is left alone); false,
    // with `out` perhaps partly written, when the bytes are not a packing of width x height pixels.
    bool unpack(std::uint32_t* out, int pitch) const;
};

}  // namespace engine::backends::sdl
