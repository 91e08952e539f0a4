/*
 * Draws small SVG texts into memory and reads pixels back, to hold SvgArt to known sizes, shapes
 * and colours. Text goes through SvgArt::read, which gives a picture or a message; fit then gives
 * the scale and size, and only with those can a buffer be made for drawFitted. Hand-written
 * drawings are checked at chosen pixels, the sprites against SDL_image within tolerances, and
 * damaged input by its message or by being drawn to the end.
 */
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/SvgArt.h"

namespace {

using engine::backends::SvgArt;

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;  // ARGB, straight alpha
    std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
    int alpha(int x, int y) const { return static_cast<int>(at(x, y) >> 24); }
};

// This has to be EXPECT_TRUE: the ASSERT macros return without a value and would not compile in a
// function that returns one. A failed read is recorded with its message, and null still goes back
// to the caller.
std::unique_ptr<SvgArt> readOk(const std::string& text) {
    std::string error;
    auto art = SvgArt::read(text, error);
    EXPECT_TRUE(art) << error;
    return art;
}

Picture fitted(const SvgArt& art, int boxWidth, int boxHeight) {
    Picture p;
    // fit fills in the size as well as returning the scale, so it runs before the buffer is made.
    // The buffer starts as zeros, which is why an unpainted pixel reads as alpha 0.
    const float scale = art.fit(boxWidth, boxHeight, p.width, p.height);
    p.pixels.assign(static_cast<std::size_t>(p.width * p.height), 0);
    art.drawFitted(scale, p.pixels.data(), p.width, p.width, p.height);
    return p;
}

// With the default size a 20 x 20 box gives scale 1, so coordinates in the body are pixel edges:
// pixel 5 covers 5 to 6.
std::string svg(const std::string& body, const char* size = R"x(width="20" height="20" viewBox="0 0 20 20")x") {
    return std::string(R"x(<svg xmlns="http://www.w3.org/2000/svg" )x") + size + ">" + body + "</svg>";
}

TEST(SvgArtTest, FitsABoxTheWaySdlImageDid) {
    // A box side of 0 sets no limit. Otherwise the smaller ratio wins: 100 x 50 in 200 x 50 has
    // ratios 2 and 1 and keeps its size. For 51 x 0 the scale is 0.51, and 30 * 0.51 = 15.3
    // becomes 16. In the 91 case, 96 / 91 * 91 lands just above 96 in float and is rounded up to
    // 97.
    struct Case {
        const char* size;
        int boxWidth, boxHeight, width, height;
    } cases[] = {
        {R"x(width="100" height="50" viewBox="0 0 100 50")x", 100, 100, 100, 50},
        {R"x(width="100" height="50" viewBox="0 0 100 50")x", 200, 50, 100, 50},
        {R"x(width="100" height="50" viewBox="0 0 100 50")x", 37, 0, 37, 19},
        {R"x(width="100" height="30" viewBox="0 0 100 30")x", 51, 0, 51, 16},  // sides round up
        {R"x(width="100" height="30" viewBox="0 0 100 30")x", 0, 7, 24, 7},
        {R"x(width="10.5" height="10.5" viewBox="0 0 10 10")x", 0, 0, 11, 11},
        {R"x(width="91" height="91" viewBox="0 0 100 100")x", 96, 96, 97, 97},  // single precision
        {R"x(viewBox="0 0 40 10")x", 20, 20, 20, 5},
    };
    for (const Case& c : cases) {
        auto art = readOk(svg("", c.size));
        int w = 0, h = 0;
        art->fit(c.boxWidth, c.boxHeight, w, h);
        EXPECT_EQ(w, c.width) << c.size << " in " << c.boxWidth << " x " << c.boxHeight;
        EXPECT_EQ(h, c.height) << c.size << " in " << c.boxWidth << " x " << c.boxHeight;
    }
}

TEST(SvgArtTest, FillRulesStrokesCapsAndDashes) {
    // Two squares drawn the same way round: the inner one is a hole only with even-odd.
    const std::string squares = R"x(d="M2,2 H18 V18 H2 Z M7,7 H13 V13 H7 Z" fill="#ff0000")x";
    // The inner square spans 7 to 13, the outer 2 to 18. A ray from the middle crosses two edges
    // running the same way: winding number 2 is filled, an even count of crossings is not.
    Picture nonZero = fitted(*readOk(svg("<path " + squares + "/>")), 20, 20);
    Picture evenOdd = fitted(*readOk(svg("<path " + squares + R"x( fill-rule="evenodd"/>)x")), 20, 20);
    EXPECT_EQ(nonZero.alpha(10, 10), 255);
    EXPECT_EQ(evenOdd.alpha(10, 10), 0);
    EXPECT_EQ(evenOdd.alpha(4, 4), 255);
    EXPECT_EQ(nonZero.at(4, 4), 0xffff0000u);

    // A 4 px stroke along y = 10 covers 4 px of every column; a round cap reaches 2 px past the end.
    auto column = [](const Picture& p, int x) {
        int sum = 0;
        for (int y = 0; y < p.height; ++y) sum += p.alpha(x, y);
        return sum;
    };
    Picture butt = fitted(*readOk(svg(R"x(<path d="M5,10 L15,10" stroke="#000000" stroke-width="4"/>)x")), 20, 20);
    Picture round = fitted(*readOk(svg(R"x(<path d="M5,10 L15,10" stroke="#000000" stroke-width="4" stroke-linecap="round"/>)x")), 20, 20);
    // The line starts at x = 5, so a butt end leaves column 3 empty. The round cap has radius 2
    // and starts at x = 3: column 3 holds about 2.5 px of it, column 2 nothing.
    EXPECT_NEAR(column(butt, 10), 4 * 255, 8);
    EXPECT_EQ(column(butt, 3), 0);
    EXPECT_GT(column(round, 3), 255);
    EXPECT_EQ(column(round, 2), 0);

    // Dashes of 2 on, 2 off along the line: on at 6 and 10, off at 8 and 12.
    Picture dashed = fitted(*readOk(svg(R"x(<path d="M5,10 L15,10" stroke="#000000" stroke-width="2" stroke-dasharray="2 2"/>)x")), 20, 20);
    // Dashes count from x = 5: on to 7, off to 9, on to 11, off to 13. Each pixel tested lies
    // wholly inside one stretch, so anti-aliasing does not blur the exact values.
    EXPECT_EQ(dashed.alpha(6, 10), 255);
    EXPECT_EQ(dashed.alpha(8, 10), 0);
    EXPECT_EQ(dashed.alpha(10, 10), 255);
    EXPECT_EQ(dashed.alpha(12, 10), 0);

    // A closed path is joined all round: a square's corners are filled by its miter joins.
    Picture square = fitted(*readOk(svg(R"x(<rect x="4" y="4" width="12" height="12" fill="none" stroke="#000000" stroke-width="2"/>)x")), 20, 20);
    // The stroke reaches 1 px either side of the edge, so its outer corner is at (3, 3). A bevel
    // join would cut this pixel in half; a miter covers it.
    EXPECT_EQ(square.alpha(3, 3), 255);
    EXPECT_EQ(square.alpha(10, 10), 0);
}

TEST(SvgArtTest, GradientsOpacitiesAndTransforms) {
    // The x delimiter is needed because url(#g) and translate(5,10) are followed by a quote, and a
    // bracket and quote together would end a plain raw string.
    auto art = readOk(svg(R"x(<defs><linearGradient id="g" x1="0%" y1="0%" x2="100%" y2="0%">)x"
                          R"x(<stop offset="0" stop-color="#000000"/><stop offset="1" stop-color="#ffffff"/>)x"
                          R"x(</linearGradient></defs><rect x="0" y="0" width="20" height="10" fill="url(#g)"/>)x"
                          R"x(<rect x="0" y="0" width="10" height="10" fill="#0000ff" opacity="0.5" transform="translate(5,10)"/>)x"));
    Picture p = fitted(*art, 20, 20);
    EXPECT_EQ(p.at(0, 5), 0xff000000u);
    // The gradient spans 20 units, so x = 10 is half way, near 128, and x = 19 is near 242. The
    // colour is grey, so the blue byte stands for all three.
    EXPECT_NEAR(static_cast<int>(p.at(10, 5) & 255), 128, 4);
    EXPECT_GT(static_cast<int>(p.at(19, 5) & 255), 235);
    EXPECT_NEAR(p.alpha(10, 15), 128, 2);
    EXPECT_EQ(p.alpha(2, 15), 0);  // moved right by 5
}

// What SDL_image made of the game's own art before, against ours: anti-aliasing apart, the same.
TEST(SvgArtTest, SpritesMatchSdlImage) {
    const std::filesystem::path dir = std::filesystem::path(LODESTAR_SOURCE_RESOURCES) / "Sprites";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        auto art = readOk(source);
        ASSERT_TRUE(art) << entry.path();
        ++files;
        for (int box : {96, 192}) {
            SDL_RWops* rw = SDL_RWFromConstMem(source.data(), static_cast<int>(source.size()));
            SDL_Surface* theirs = IMG_LoadSizedSVG_RW(rw, box, box);
            SDL_RWclose(rw);
            ASSERT_TRUE(theirs) << entry.path();
            SDL_Surface* converted = SDL_ConvertSurfaceFormat(theirs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(theirs);
            Picture ours = fitted(*art, box, box);
            ASSERT_EQ(ours.width, converted->w) << entry.path() << " at " << box;
            ASSERT_EQ(ours.height, converted->h) << entry.path() << " at " << box;
            double sum = 0;
            int far = 0;
            for (int y = 0; y < ours.height; ++y)
                for (int x = 0; x < ours.width; ++x) {
                    // pitch is in bytes and may include padding after each row, so the row start
                    // comes from it and not from the width.
                    const std::uint32_t a = static_cast<const std::uint32_t*>(converted->pixels)[y * converted->pitch / 4 + x];
                    const std::uint32_t b = ours.at(x, y);
                    int most = 0;
                    for (int shift : {24, 16, 8, 0}) {  // premultiplied, so that a clear pixel's colour does not count
                        const int alphaA = static_cast<int>(a >> 24), alphaB = static_cast<int>(b >> 24);
                        const int va = shift == 24 ? alphaA : static_cast<int>(a >> shift & 255) * alphaA / 255;
                        const int vb = shift == 24 ? alphaB : static_cast<int>(b >> shift & 255) * alphaB / 255;
                        sum += std::abs(va - vb);
                        most = std::max(most, std::abs(va - vb));
                    }
                    if (most > 24) ++far;
                }
            SDL_FreeSurface(converted);
            const double pixels = static_cast<double>(ours.width) * ours.height;
            EXPECT_LT(sum / (4 * pixels), 6.0) << entry.path() << " at " << box << ": mean difference";
            EXPECT_LT(far / pixels, 0.08) << entry.path() << " at " << box << ": share of pixels far apart";
        }
    }
    // Without a lower bound the test would pass on a folder with no drawings in it.
    EXPECT_GT(files, 100);
}

// Broken or hostile files: a clear error, or a picture of what could be read, never a crash or a hang.
TEST(SvgArtTest, BrokenFilesAreRefusedOrDrawnInPart) {
    std::string deep;
    for (int i = 0; i < 5000; ++i) deep += "<g>";
    deep += R"x(<rect width="5" height="5"/>)x";
    for (int i = 0; i < 5000; ++i) deep += "</g>";
    std::string longPath = R"x(<path stroke="#000" stroke-dasharray="0.0001 0.0001" stroke-linejoin="round" d="M0,0)x";
    // Each curve swings towards far control points and is over a million units long. At 0.0002
    // units for a dash and its gap, stepping through one would take billions of dashes.
    for (int i = 0; i < 2000; ++i) longPath += " C1e6,-1e6 -1e6,1e6 " + std::to_string(i % 20) + ",20";
    longPath += R"x("/>)x";
    struct Case {
        std::string text;
        const char* error;  // part of the message, or "" when it is drawn
    } cases[] = {
        {"not xml at all <", "not readable XML"},
        {"<html/>", "no <svg> element"},
        {R"x(<svg xmlns="http://www.w3.org/2000/svg"/>)x", "gives no size"},
        {R"x(<svg width="-5" height="abc"/>)x", "gives no size"},
        {R"x(<svg width="1e30" height="1e30"/>)x", "too large"},
        {svg(R"x(<path d="M1,1 L nan,5 L3 Z" fill="#000"/><circle r="1e308" cx="1e308" fill="#000"/>)x"), ""},
        {svg(R"x(<rect width="10" height="10" fill="url(#missing)" stroke="url(#" stroke-width="1e30"/>)x"), ""},
        {svg(R"x(<path d="M0,0 A0,0 0 1 1 10,10 A5,5 720 1 0 -1e300,3 Q Z" stroke="#000"/>)x"), ""},
        {svg(deep), ""},
        {svg(longPath), ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto art = SvgArt::read(c.text, error);
        if (*c.error) {
            EXPECT_FALSE(art) << c.text.substr(0, 60);
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
            continue;
        }
        ASSERT_TRUE(art) << error;
        Picture p = fitted(*art, 64, 64);
        EXPECT_EQ(p.width, 64);
        // Nothing checks these pixels: the call passes by coming back.
        std::vector<std::uint32_t> band(64 * 16, 0);
        art->drawStretched(band.data(), 64, 64, 300, 100, 16);
    }
}

}  // namespace
