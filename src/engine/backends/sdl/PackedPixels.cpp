// Rasters packed with LZ4 (see PackedPixels.h).
#include "PackedPixels.h"

#include <lz4.h>

#include <cstddef>
#include <cstring>

namespace engine::backends::sdl {

PackedPixels PackedPixels::of(const std::uint32_t* pixels, int pitch, int width, int height) {
    PackedPixels out;
    if (width <= 0 || height <= 0) return out;
    const std::size_t row = static_cast<std::size_t>(width) * 4, size = row * static_cast<std::size_t>(height);
    // LZ4 takes its sizes as int; past this check the casts below cannot overflow.
    if (size > LZ4_MAX_INPUT_SIZE) return out;
    // Rows with padding between them are packed end to end.
    std::vector<std::uint32_t> rows;
    const char* from = reinterpret_cast<const char*>(pixels);
    // With width 3, pitch 4 and height 2, row is 12 bytes and size 24; the second row is read from
    // pixel 4 and written at pixel 3.
    if (pitch != width) {
        rows.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        for (int y = 0; y < height; ++y)
            std::memcpy(rows.data() + static_cast<std::size_t>(y) * width, pixels + static_cast<std::ptrdiff_t>(y) * pitch, row);
        from = reinterpret_cast<const char*>(rows.data());
    }
    // The bound is LZ4's worst case, so even pixels that do not compress fit.
    out.bytes.resize(static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(size))));
    const int packed = LZ4_compress_default(from, reinterpret_cast<char*>(out.bytes.data()), static_cast<int>(size),
                                            static_cast<int>(out.bytes.size()));
    // out.bytes already has the size of the bound here, so returning out would look like a filled
    // raster.
    if (packed <= 0) return {};
    out.bytes.resize(static_cast<std::size_t>(packed));
    out.bytes.shrink_to_fit();  // kept for as long as the raster is
    out.width = width;
    out.height = height;
    return out;
}

// The caller's buffer must reach the last pixel of the last row, pitch * (height - 1) + width
// pixels.
bool PackedPixels::unpack(std::uint32_t* out, int pitch) const {
    if (width <= 0 || height <= 0 || bytes.empty() || bytes.size() > LZ4_MAX_INPUT_SIZE) return false;
    const std::size_t row = static_cast<std::size_t>(width) * 4, size = row * static_cast<std::size_t>(height);
    if (size > LZ4_MAX_INPUT_SIZE) return false;
    std::vector<std::uint32_t> rows;
    char* to = reinterpret_cast<char*>(out);
    // Unpacking straight into a wider target would run the rows together over its padding, so they
    // go through a buffer of their own. On this path a failure leaves out untouched.
    if (pitch != width) {
        rows.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
        to = reinterpret_cast<char*>(rows.data());
    }
    // Exactly the pixels it says, every byte of the block used.
    const int made = LZ4_decompress_safe(reinterpret_cast<const char*>(bytes.data()), to, static_cast<int>(bytes.size()),
                                         static_cast<int>(size));
    // LZ4 returns a negative number for a malformed block and the byte count otherwise; a smaller
    // count means the block holds fewer pixels than width x height.
    if (made != static_cast<int>(size)) return false;
    if (pitch != width)
        for (int y = 0; y < height; ++y)
            std::memcpy(out + static_cast<std::ptrdiff_t>(y) * pitch, rows.data() + static_cast<std::size_t>(y) * width, row);
    return true;
}

}  // namespace engine::backends::sdl
