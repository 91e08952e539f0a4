#pragma once
// The sprite art's SVG, read and drawn by our own code: a window needs no image library (and the
// eight decoders one brings) to draw it. It reads the part of SVG the art tools write: <svg> with
// width, height, viewBox and preserveAspectRatio; <g>, <path> (every command, absolute or
// relative), <circle>, <ellipse>, <rect> (rounded too), <line>, <polyline>, <polygon>; fill, stroke,
// their widths, caps, joins, dashes and opacities, fill-rule, transform, and linear and radial
// gradients from <defs>. Anything else is left out of the picture rather than refused.
//
// Drawing is by coverage: every pixel row is crossed by kSubRows sample lines, and the share of each
// pixel under the shape along each line is measured exactly, so edges come out smooth in both
// directions. Pixels are ARGB8888 with straight (not premultiplied) alpha.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine::backends {

struct SvgMatrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;  // x' = a x + c y + e, y' = b x + d y + f
};
struct SvgShape;  // one thing to paint, as read (SvgArt.cpp)
struct SvgGradient;

class SvgArt {
public:
    // Reads the text; nullptr with `error` saying what is wrong when it is no SVG art with a size.
    static std::unique_ptr<SvgArt> read(std::string_view text, std::string& error);
    ~SvgArt();

    float width() const { return width_; }  // its own size, in pixels
    float height() const { return height_; }

    // The size a picture fitted into a box of boxWidth x boxHeight pixels gets: the art's
    // proportions kept, scaled by the smaller of the two ratios (a side given as 0 follows the
    // other; both 0 draws it at its own size), each side rounded up. Returns the scale.
    float fit(int boxWidth, int boxHeight, int& width, int& height) const;

    // The art drawn at its proportions and the scale fit gave, on `pixels` (width x height of them
    // as fit gave, `pitch` pixels from one row to the next, all transparent to start with).
    void drawFitted(float scale, std::uint32_t* pixels, int pitch, int width, int height) const;

    // The view box stretched over exactly width x height pixels, whatever the proportions; only
    // the `rows` rows from `top` are drawn, onto `pixels` (rows x width, transparent to start with).
    void drawStretched(std::uint32_t* pixels, int pitch, int width, int height, int top, int rows) const;

private:
    SvgArt() = default;
    void draw(const SvgMatrix& view, std::uint32_t* pixels, int pitch, int width, int rows) const;

    float width_ = 0, height_ = 0;
    double viewX_ = 0, viewY_ = 0, viewW_ = 0, viewH_ = 0;
    bool stretch_ = false;  // preserveAspectRatio="none"
    std::vector<SvgShape> shapes_;
    std::vector<SvgGradient> gradients_;
    friend struct SvgReader;
};

}  // namespace engine::backends
