#pragma once
// A TrueType font drawn by our own code (stb_truetype's outline rasteriser, no hinting), so that a
// window maps no font library, shaper or their dependencies. Glyphs sit at whole pixels on whole-pixel
// advances and pairs are kerned from the font's GPOS (or old kern) table; there is no other shaping
// (no ligatures or mark placement), which the game's labels do not need.
//
// The rasteriser trusts the outlines it is given: it is meant for the game's own font and the
// system's DejaVu, not for files from elsewhere. The file is checked before use as far as the
// table layout goes (every table inside the file, the glyph index within its table).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::backends::sdl {

class TrueTypeFont {
public:
    // The font in `data` (a whole .ttf file); null when it is not one this can draw, with `error`
    // saying why.
    static std::unique_ptr<TrueTypeFont> open(std::string data, std::string& error);
    ~TrueTypeFont();
    TrueTypeFont(const TrueTypeFont&) = delete;
    TrueTypeFont& operator=(const TrueTypeFont&) = delete;

    // Sizes are pixels per em. One line's height: ascender to descender, rounded up.
    int lineHeight(int size) const;

    struct Raster {
        int width = 0, height = 0;
        std::vector<unsigned char> cover;  // how much of each pixel the text covers, 0-255, `width` a row
    };
    // UTF-8 `text`; lines break at '\n' and are aligned left (align < 0),
    // centred (0) or right (> 0) in the widest line's width. Lines are lineHeight(size) apart;
    // accents above the ascender (or tails below the descender) grow the raster rather than being
    // cut. Empty when there is nothing to draw.
    Raster render(const std::string& text, int size, int align) const;

private:
    struct Impl;
    explicit TrueTypeFont(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine::backends::sdl
