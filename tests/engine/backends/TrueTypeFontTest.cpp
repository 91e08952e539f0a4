// The font reader behind the labels: line heights, kerning, lines and their alignment, UTF-8, and
// files it must refuse.
#include "engine/backends/sdl/TrueTypeFont.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

// stb_truetype itself, to show what it would miss (its functions local to this file).
#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb/stb_truetype.h>

namespace {

using engine::backends::sdl::TrueTypeFont;

std::string readGameFont() {
    std::ifstream in(std::string(LODESTAR_SOURCE_RESOURCES) + "/Fonts/game.ttf", std::ios::binary);
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

class TrueTypeFontTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        font_ = TrueTypeFont::open(readGameFont(), error).release();
        ASSERT_NE(font_, nullptr) << error;
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // The first and one past the last column with any ink in rows [fromRow, toRow).
    static std::pair<int, int> inkColumns(const TrueTypeFont::Raster& r, int fromRow, int toRow) {
        int first = r.width, last = 0;
        for (int y = fromRow; y < toRow; ++y)
            for (int x = 0; x < r.width; ++x)
                if (r.cover[static_cast<std::size_t>(y) * r.width + x]) first = std::min(first, x), last = std::max(last, x + 1);
        return {first, last};
    }
    static TrueTypeFont* font_;
};
TrueTypeFont* TrueTypeFontTest::font_ = nullptr;

TEST_F(TrueTypeFontTest, LinesAreAsTallAsTheFontsAscenderToDescenderAtEverySize) {
    // The game's font: 881 up and 234 down of 1000 units, rounded up to whole pixels.
    for (auto [size, height] : {std::pair{12, 14}, {20, 23}, {31, 35}, {50, 56}, {100, 112}}) {
        EXPECT_EQ(font_->lineHeight(size), height) << size;
        TrueTypeFont::Raster r = font_->render("Mm", size, 0);
        EXPECT_EQ(r.height, height) << size;
        ASSERT_EQ(r.cover.size(), static_cast<std::size_t>(r.width) * r.height);
    }
}

TEST_F(TrueTypeFontTest, PairsTheFontKernsComeCloser) {
    for (const char* pair : {"LT", "AV", "To", "Wy"}) {
        const std::string both(pair), first(1, pair[0]), second(1, pair[1]);
        for (int size : {12, 40}) {
            const int apart = font_->render(first, size, 0).width + font_->render(second, size, 0).width;
            EXPECT_LT(font_->render(both, size, 0).width, apart) << pair << " at " << size;
        }
    }
    EXPECT_EQ(font_->render("MM", 40, 0).width, 2 * font_->render("M", 40, 0).width);  // an unkerned pair
}

// The game's font kerns in two lookups that add up: classes of glyphs, then pairs of single ones.
// stb_truetype's own GPOS reading stops at the first subtable that covers the first glyph, so it
// misses the pairs of the second lookup ("7a" kerns by 110 of 1000 units); the font reader's own
// kerning has them.
TEST_F(TrueTypeFontTest, PairsOfTheFontsSecondKernLookupComeCloserThoughStbAloneMissesThem) {
    const std::string data = readGameFont();
    stbtt_fontinfo info;
    ASSERT_TRUE(stbtt_InitFont(&info, reinterpret_cast<const unsigned char*>(data.data()), 0));
    for (const char* pair : {"7a", "7o", ".T", ",C"}) {
        const int first = stbtt_FindGlyphIndex(&info, pair[0]), second = stbtt_FindGlyphIndex(&info, pair[1]);
        EXPECT_EQ(stbtt_GetGlyphKernAdvance(&info, first, second), 0) << pair << ": stb has found it after all";
        const int apart = font_->render(std::string(1, pair[0]), 40, 0).width + font_->render(std::string(1, pair[1]), 40, 0).width;
        EXPECT_LE(font_->render(pair, 40, 0).width, apart - 2) << pair;  // 40 to 80 units: 1.6 to 3.2 px at 40 px
    }
}

TEST_F(TrueTypeFontTest, LinesBreakAtNewlinesAndAlignInTheWidestLine) {
    const int size = 40, line = font_->lineHeight(size);
    const TrueTypeFont::Raster wide = font_->render("MMMMMM", size, 0);
    const std::pair<int, int> one = inkColumns(font_->render("M", size, 0), 0, line);
    const int inkWidth = one.second - one.first;
    struct Case {
        int align;
        int firstInk;  // of the short top line
    } cases[] = {{-1, one.first},
                 {0, (wide.width - font_->render("M", size, 0).width) / 2 + one.first},
                 {1, wide.width - font_->render("M", size, 0).width + one.first}};
    for (const Case& c : cases) {
        TrueTypeFont::Raster r = font_->render("M\nMMMMMM", size, c.align);
        EXPECT_EQ(r.width, wide.width) << c.align;
        EXPECT_EQ(r.height, 2 * line) << c.align;
        std::pair<int, int> top = inkColumns(r, 0, line);
        EXPECT_EQ(top.first, c.firstInk) << c.align;
        EXPECT_EQ(top.second - top.first, inkWidth) << c.align;
        EXPECT_EQ(inkColumns(r, line, 2 * line), inkColumns(wide, 0, line)) << c.align;
    }
    EXPECT_EQ(font_->render("M\n", size, 0).height, line);           // a final break opens no line
    EXPECT_EQ(font_->render("M\n\nM", size, 0).height, 3 * line);     // an empty line keeps its place
    EXPECT_TRUE(font_->render("   ", size, 0).cover.empty());        // nothing to draw
}

TEST_F(TrueTypeFontTest, ReadsUtf8AccentedLettersAndGrowsForAccentsAboveTheLine) {
    const int size = 40;
    const TrueTypeFont::Raster plain = font_->render("E", size, 0), accented = font_->render("\xc3\x89", size, 0);  // É
    EXPECT_GT(accented.height, plain.height);  // the accent is above the ascender
    // Its own glyph, not the font's box for characters it lacks.
    const TrueTypeFont::Raster missing = font_->render("\xee\x80\x80", size, 0);  // U+E000
    EXPECT_NE(accented.cover, missing.cover);
    EXPECT_EQ(font_->render("\xc3\xb1", size, 0).width, font_->render("n", size, 0).width);  // ñ is as wide as n
    // Broken UTF-8 draws something in its place and goes on.
    for (const char* bad : {"a\xff" "b", "a\xc3", "\xe2\x82" "b"}) EXPECT_FALSE(font_->render(bad, size, 0).cover.empty()) << bad;
}

TEST(TrueTypeFontFiles, RefusesFilesThatAreNotFontsItCanRead) {
    const std::string font = readGameFont();
    ASSERT_GT(font.size(), 4096u);
    std::string badTable = font;
    badTable[12 + 8] = '\x7f';  // the first table's offset, far past the end
    std::string otto = font;
    otto.replace(0, 4, "OTTO");
    struct Case {
        const char* what;
        std::string data;
        const char* error;
    } cases[] = {
        {"text", "not a font", "too short"},
        {"longer text", std::string(64, 'x'), "not a TrueType font"},
        {"PostScript outlines", otto, "PostScript outlines"},
        {"cut short", font.substr(0, 4096), "runs past the end of the file"},
        {"a table outside the file", badTable, "runs past the end of the file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(TrueTypeFont::open(c.data, error), nullptr) << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
    std::string error;
    EXPECT_NE(TrueTypeFont::open(font, error), nullptr) << error;
}

}  // namespace
