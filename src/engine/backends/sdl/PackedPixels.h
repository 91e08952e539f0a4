#pragma once
// A raster kept packed while nothing draws it. Vector art is mostly runs of one colour, rows that
// repeat the row above and shapes that come back a few pixels later, so it packs to about a quarter
// of its pixels; unpacking is whole pixels copied or repeated in runs, about as fast as copying
// the raster a few times over. Lossless: unpacking gives back every pixel as it was.
//
// The pixels, rows end to end, are a series of steps. Each step starts with one byte: its top
// four bits count the new pixels given whole (15: more, added in the bytes after), its low four
// bits the pixels copied from earlier, less two (15: more). Then come the added counts (bytes of
// 255 and a last one below it, all summed), the new pixels (four bytes each, as in memory), and,
// unless the pixels end there, the count of pixels copied and how far back they come from (seven
// bits a byte, low bits first, the top bit set on all bytes but the last). A copy may overlap
// what it makes: one pixel back repeats it, a row back repeats the row above.
#include <cstdint>
#include <vector>

namespace engine::backends::sdl {

struct PackedPixels {
    std::vector<std::uint8_t> bytes;
    int width = 0, height = 0;

    bool empty() const { return bytes.empty(); }

    // Pixels are any 32-bit values, `pitch` in pixels.
    static PackedPixels of(const std::uint32_t* pixels, int pitch, int width, int height);
    // Writes the pixels into `out` (`pitch` in pixels); false, with `out` partly written, when the
    // bytes are not a packing of width x height pixels.
    bool unpack(std::uint32_t* out, int pitch) const;
};

}  // namespace engine::backends::sdl
