// Rasters packed while nothing draws them: every pixel back as it was, whatever the pitch, and
// bytes that are not a packing of the raster refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/backends/sdl/PackedPixels.h"

namespace {

using engine::backends::sdl::PackedPixels;

// The pitch counts pixels, not bytes, and is at least the width; the pixels between width and
// pitch in each row are padding.
struct Picture {
    const char* what;
    int width, height, pitch;
    std::vector<std::uint32_t> pixels;  // pitch x height
};

// The generator is a plain function pointer, so a lambda passed here cannot capture. It is called
// row by row, left to right, which fixes the order in which a stateful one such as the noise draws
// its numbers.
Picture picture(const char* what, int width, int height, int pitch, std::uint32_t (*at)(int x, int y)) {
    // Everything starts as the filler and the loops overwrite only the first width pixels of each
    // row, so the padding keeps 0xdeadbeef.
    Picture p{what, width, height, pitch, std::vector<std::uint32_t>(static_cast<std::size_t>(pitch) * height, 0xdeadbeefu)};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) p.pixels[static_cast<std::size_t>(y) * pitch + x] = at(x, y);
    return p;
}

// Every kind of picture comes back exactly, whatever the rows' pitch, and the padding past each
// row is neither packed nor written.
TEST(PackedPixels, UnpacksToTheSamePixels) {
    // Static so that the noise lambda can use it without a capture; the fixed seed gives the same
    // noise on each run.
    static std::mt19937 random(7);
    // Some pitches exceed the width to exercise padding. In the stripes, row 0 has three green
    // pixels (x 0 to 2), then six red (x 3 to 8), and each further row shifts the pattern.
    const Picture pictures[] = {
        picture("see-through", 37, 5, 37, [](int, int) { return 0u; }),
        picture("one colour, runs longer than a code holds", 300, 3, 300, [](int, int) { return 0xff336699u; }),
        picture("small steps", 64, 4, 70, [](int x, int y) { return 0xff000000u | static_cast<std::uint32_t>(x + y) * 0x010101u; }),
        picture("larger steps, red and blue apart from green", 64, 4, 64,
                [](int x, int) { return 0x80000000u | static_cast<std::uint32_t>(x * 9) << 16 | static_cast<std::uint32_t>(x * 5) << 8 | static_cast<std::uint32_t>(x * 3 & 255); }),
        picture("alpha changing (edges)", 50, 6, 51, [](int x, int y) { return static_cast<std::uint32_t>((x * 5 + y) & 255) << 24 | 0x00ffeeddu; }),
        picture("the row above again, longer than a code holds", 5000, 3, 5000,
                [](int x, int) { return 0xff000000u | static_cast<std::uint32_t>(x % 7) * 0x112233u; }),
        picture("stripes: a few colours again and again", 40, 40, 48, [](int x, int y) { return (x / 3 + y) % 3 ? 0xffff0000u : 0x7f00ff00u; }),
        picture("noise", 31, 17, 32, [](int, int) { return static_cast<std::uint32_t>(random()); }),
        picture("one pixel wide", 1, 9, 4, [](int, int y) { return 0xff000000u | static_cast<std::uint32_t>(y * 40); }),
    };
    for (const Picture& p : pictures) {
        PackedPixels packed = PackedPixels::of(p.pixels.data(), p.pitch, p.width, p.height);
        ASSERT_FALSE(packed.empty()) << p.what;
        // The same filler as in the picture, so comparing whole vectors also catches any other
        // value written into the padding.
        std::vector<std::uint32_t> out(p.pixels.size(), 0xdeadbeefu);
        ASSERT_TRUE(packed.unpack(out.data(), p.pitch)) << p.what;
        EXPECT_EQ(out, p.pixels) << p.what;
    }
}

TEST(PackedPixels, FlatArtPacksSmallAndDamagedBytesAreRefused) {
    const Picture art = picture("a disc on nothing", 64, 64, 64, [](int x, int y) {
        const int dx = x - 32, dy = y - 32;
        return dx * dx + dy * dy < 600 ? 0xffcc8800u : 0u;
    });
    PackedPixels packed = PackedPixels::of(art.pixels.data(), art.pitch, art.width, art.height);
    // The raw raster is 4096 x 4 = 16384 bytes, so the packing must stay below 1638, a tenth of
    // it.
    EXPECT_LT(packed.bytes.size(), art.pixels.size() * 4 / 10);

    std::vector<std::uint32_t> out(art.pixels.size());
    // Each damaged case starts from a fresh copy, so a refusal comes from that one change alone.
    PackedPixels cut = packed;
    cut.bytes.pop_back();
    EXPECT_FALSE(cut.unpack(out.data(), art.pitch)) << "too few bytes";
    PackedPixels longer = packed;
    longer.bytes.push_back(0);
    EXPECT_FALSE(longer.unpack(out.data(), art.pitch)) << "bytes left over";
    PackedPixels taller = packed;
    // The bytes still describe 4096 pixels while the size now asks for 64 x 65 = 4160. The output
    // holds only 4096, so unpack must not fill the extra row.
    taller.height = 65;
    EXPECT_FALSE(taller.unpack(out.data(), art.pitch)) << "fewer pixels than it says";
    PackedPixels early{{0x00, 0x01, 0x00, 0x40, 1, 2, 3, 4}, 2, 1};  // a copy from one byte back, before the first
    EXPECT_FALSE(early.unpack(out.data(), 2)) << "a copy from before the first pixel";
    PackedPixels none{{}, 2, 1};
    EXPECT_FALSE(none.unpack(out.data(), 2)) << "no bytes";
    std::mt19937 random(3);
    for (int i = 0; i < 50; ++i) {  // noise is never taken for pixels
        // Parentheses make this a count: 40 to 89 bytes, each offered as an 8 x 8 raster.
        PackedPixels noise{std::vector<std::uint8_t>(40 + i), 8, 8};
        for (std::uint8_t& b : noise.bytes) b = static_cast<std::uint8_t>(random());
        std::vector<std::uint32_t> into(64);
        EXPECT_FALSE(noise.unpack(into.data(), 8)) << "noise " << i;
    }
}

}  // namespace
