#pragma once
// What the SVG reader (SvgArt.cpp) hands the rasteriser (SvgRaster.cpp): shapes as path verbs and
// points with their paint, gradients as ramps of 256 colours, and the matrix arithmetic both use.
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "SvgArt.h"

namespace engine::backends {
namespace svg {

constexpr double kPi = 3.14159265358979323846;

struct Point {
    double x, y;
};

inline Point apply(const SvgMatrix& m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

inline SvgMatrix multiply(const SvgMatrix& l, const SvgMatrix& r) {  // l after r
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b, l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

inline bool invert(const SvgMatrix& m, SvgMatrix& out) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
    return true;
}

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight, 0..1
};

struct Paint {
    enum Kind { None, Solid, Gradient } kind = None;
    Color color;
    std::string ref;   // the gradient's id, while reading
    int gradient = -1;
};

enum class Verb : std::uint8_t { Move, Line, Cubic, Close };

}  // namespace svg

struct SvgGradient {
    bool radial = false;
    bool userSpace = false;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;  // linear: from (x1, y1) to (x2, y2)
    double cx = 0.5, cy = 0.5, r = 0.5;    // radial
    SvgMatrix transform;
    std::array<svg::Color, 256> ramp;
};

struct SvgShape {
    std::vector<svg::Verb> verbs;
    std::vector<svg::Point> points;  // Move and Line take one, Cubic three, Close none
    SvgMatrix transform;
    svg::Paint fill, stroke;
    float fillAlpha = 1, strokeAlpha = 1;  // opacity times fill- or stroke-opacity
    double strokeWidth = 1, miterLimit = 4;
    enum Cap { Butt, Round, Square } cap = Butt;
    enum Join { Miter, RoundJoin, Bevel } join = Miter;
    std::vector<double> dashes;
    double dashOffset = 0;
    bool evenOdd = false;
};

}  // namespace engine::backends
