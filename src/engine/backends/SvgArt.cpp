// The sprite art's SVG read into shapes (see SvgArt.h); SvgRaster.cpp draws them.
#include "SvgArt.h"

#include "SvgShapes.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::backends {

namespace {

using namespace svg;

constexpr int kMaxDepth = 64;  // elements nested deeper are left out
// Once this many shapes are kept, walk() drops further ones but still goes on to collect
// gradients.
constexpr std::size_t kMaxShapes = 100000;
// Bounds the work one path can ask for. readPath counts single numbers against it (arc flags are
// not counted), points() counts coordinate pairs.
constexpr std::size_t kMaxPathNumbers = 1 << 20;

// ---------------------------------------------------------------- reading numbers

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Commas and spaces count alike and in any number, so "1,2", "1 2" and "1 , 2" read the same.
void skipSeparators(const char*& p, const char* end) {
    while (p < end && (isSpace(*p) || *p == ',')) ++p;
}

// Reads one number and moves `p` just behind it, so calls in a row walk through a list. A number
// ends where the next can no longer belong to it, which SVG's packed lists need: "10-5" gives 10
// and -5, ".5.5" gives 0.5 twice.
bool number(const char*& p, const char* end, double& out) {
    skipSeparators(p, end);
    const char* start = p;
    // from_chars takes no leading plus, though SVG allows one, so it is stepped over here.
    if (p < end && *p == '+') ++p;
    if (p < end && *p == '+') return false;
    auto [next, ec] = std::from_chars(p, end, out);
    // from_chars also accepts "inf" and "nan"; refusing them here keeps such values out of the
    // coordinates.
    if (ec != std::errc() || next == p || !std::isfinite(out)) {
        p = start;
        return false;
    }
    p = next;
    return true;
}

// A length: a number with an optional unit; `percent` says whether it was a share ("50%").
bool length(const char* text, double& out, bool* percent = nullptr) {
    if (!text || !*text) return false;
    const char* p = text;
    const char* end = text + std::strlen(text);
    // What follows the number is not read apart from the percent sign, so "12px" gives 12. pugixml
    // returns "" for an absent attribute, which the check above turns into false.
    if (!number(p, end, out)) return false;
    if (percent) *percent = p < end && *p == '%';
    return true;
}

double lengthOr(const pugi::xml_node& node, const char* name, double fallback) {
    double v;
    return length(node.attribute(name).value(), v) ? v : fallback;
}

// ---------------------------------------------------------------- colours and paint

bool hex(char c, int& v) {
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}

// Reads #rgb, #rrggbb, rgb(), the names in the table below and "transparent". `out` is written
// only on success, so a caller's earlier colour survives a text that cannot be read.
bool parseColor(std::string_view s, Color& out) {
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
    if (!s.empty() && s[0] == '#') {
        int d[6];
        if (s.size() == 7) {
            for (int i = 0; i < 6; ++i)
                if (!hex(s[1 + i], d[i])) return false;
            out = {(d[0] * 16 + d[1]) / 255.0f, (d[2] * 16 + d[3]) / 255.0f, (d[4] * 16 + d[5]) / 255.0f, 1};
            return true;
        }
        if (s.size() == 4) {
            for (int i = 0; i < 3; ++i)
                if (!hex(s[1 + i], d[i])) return false;
            // A short colour doubles its digits, and 17 times a digit is that digit twice: the 8
            // in "#f80" is 0x88 = 136, the same as in "#ff8800".
            out = {d[0] * 17 / 255.0f, d[1] * 17 / 255.0f, d[2] * 17 / 255.0f, 1};
            return true;
        }
        return false;
    }
    if (s.substr(0, 4) == "rgb(") {
        const char* p = s.data() + 4;
        const char* end = s.data() + s.size();
        double v[3];
        for (double& c : v) {
            if (!number(p, end, c)) return false;
            // A percentage is brought to the 0 to 255 scale of plain numbers: 50% becomes 127.5,
            // which ends up as 0.5 after the division below.
            if (p < end && *p == '%') c = c * 255 / 100, ++p;
        }
        out = {static_cast<float>(std::clamp(v[0], 0.0, 255.0) / 255), static_cast<float>(std::clamp(v[1], 0.0, 255.0) / 255),
               static_cast<float>(std::clamp(v[2], 0.0, 255.0) / 255), 1};
        return true;
    }
    struct Named {
        const char* name;
        std::uint32_t rgb;
    };
    static constexpr Named kNamed[] = {{"black", 0x000000}, {"white", 0xffffff}, {"red", 0xff0000},   {"green", 0x008000},
                                       {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"gray", 0x808080}, {"grey", 0x808080},
                                       {"orange", 0xffa500}, {"purple", 0x800080}};
    for (const Named& n : kNamed)
        if (s == n.name) {
            out = {(n.rgb >> 16) / 255.0f, (n.rgb >> 8 & 255) / 255.0f, (n.rgb & 255) / 255.0f, 1};
            return true;
        }
    if (s == "transparent") {
        out = {0, 0, 0, 0};
        return true;
    }
    return false;
}

// "none", a colour or url(#id); false (paint left as it was) for anything else.
bool parsePaint(const char* text, Paint& out) {
    std::string_view s(text);
    while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
    if (s.substr(0, 4) == "none") {
        out = {};
        return true;
    }
    if (s.substr(0, 5) == "url(#") {
        auto close = s.find(')');
        if (close == std::string_view::npos) return false;
        // Clears what an earlier paint left behind. Only the id is kept for now, because the
        // gradient may stand later in the document than the shape using it; linkGradients turns
        // the id into an index.
        out = {};
        out.kind = Paint::Gradient;
        out.ref = std::string(s.substr(5, close - 5));
        return true;
    }
    Color c;
    if (!parseColor(s, c)) return false;
    out = {};
    out.kind = Paint::Solid;
    out.color = c;
    return true;
}

// ---------------------------------------------------------------- transforms

SvgMatrix parseTransform(const char* text) {
    // The product of the transforms read so far. Reading stops at the first thing that makes no
    // sense, and what came before it still counts.
    SvgMatrix m;
    const char* p = text;
    const char* end = text + std::strlen(text);
    for (;;) {
        skipSeparators(p, end);
        const char* name = p;
        while (p < end && std::isalpha(static_cast<unsigned char>(*p))) ++p;
        std::string_view kind(name, static_cast<std::size_t>(p - name));
        skipSeparators(p, end);
        if (kind.empty() || p >= end || *p != '(') return m;
        ++p;
        double v[6];
        int n = 0;
        while (n < 6 && number(p, end, v[n])) ++n;
        skipSeparators(p, end);
        if (p >= end || *p != ')') return m;
        ++p;
        SvgMatrix t;
        // The cases set only the entries they change and leave the rest of `t` as constructed. A
        // wrong count of numbers, such as matrix with five, fits no case and ends the list.
        if (kind == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (kind == "translate" && n >= 1) t.e = v[0], t.f = n > 1 ? v[1] : 0;
        else if (kind == "scale" && n >= 1) t.a = v[0], t.d = n > 1 ? v[1] : v[0];
        else if (kind == "rotate" && (n == 1 || n == 3)) {
            const double r = v[0] * kPi / 180, c = std::cos(r), s = std::sin(r);
            t = {c, s, -s, c, 0, 0};
            if (n == 3) {
                // Turning about a point is a turn about the origin plus the shift that brings the
                // point back to its place. For "rotate(90 10 0)", c is 0 and s is 1, so e = 10 and
                // f = -10, and (10, 0) maps to itself.
                t.e = v[1] - c * v[1] + s * v[2];
                t.f = v[2] - s * v[1] - c * v[2];
            }
        } else if (kind == "skewX" && n == 1) t.c = std::tan(v[0] * kPi / 180);
        else if (kind == "skewY" && n == 1) t.b = std::tan(v[0] * kPi / 180);
        else return m;
        // The new transform goes on the right, which keeps the order of the list. Order matters:
        // "translate(10) scale(2)" and "scale(2) translate(10)" put a shape in different places.
        m = multiply(m, t);
    }
}

}  // namespace

namespace {

// What an element passes to those inside it.
struct Style {
    // SVG's starting values: a shape that names no paint is filled black and has no stroke, since
    // a default Paint is none.
    Paint fill{Paint::Solid, {0, 0, 0, 1}, {}, -1};
    Paint stroke;
    // `opacity` is a running product down the tree, while the other two are replaced by the
    // innermost value. A group at 0.5 holding a shape at 0.5 with fill-opacity 0.8 gives a fill
    // alpha of 0.5 * 0.5 * 0.8 = 0.2.
    float fillOpacity = 1, strokeOpacity = 1, opacity = 1;
    double strokeWidth = 1, miterLimit = 4;
    SvgShape::Cap cap = SvgShape::Butt;
    SvgShape::Join join = SvgShape::Miter;
    std::vector<double> dashes;
    double dashOffset = 0;
    bool evenOdd = false;
    SvgMatrix transform;
};

// Reads a share as 0 to 1, from a number or a percentage: "50%" gives 0.5 and "1.7" is held to 1.
// A missing or unreadable text gives `fallback`.
float unit(const char* text, float fallback) {
    double v;
    bool percent = false;
    if (!length(text, v, &percent)) return fallback;
    if (percent) v /= 100;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// Changes one property of `s`, which starts as a copy of the surrounding style. Names not handled
// here are ignored, and a width or limit out of range leaves the inherited value in force.
void applyProperty(Style& s, std::string_view name, const char* value) {
    if (name == "fill") parsePaint(value, s.fill);
    else if (name == "stroke") parsePaint(value, s.stroke);
    else if (name == "fill-opacity") s.fillOpacity = unit(value, s.fillOpacity);
    else if (name == "stroke-opacity") s.strokeOpacity = unit(value, s.strokeOpacity);
    else if (name == "opacity") s.opacity *= unit(value, 1);
    else if (name == "stroke-width") {
        double v;
        if (length(value, v) && v >= 0) s.strokeWidth = v;
    } else if (name == "stroke-miterlimit") {
        double v;
        if (length(value, v) && v >= 1) s.miterLimit = v;
    } else if (name == "stroke-linecap") {
        std::string_view v(value);
        s.cap = v == "round" ? SvgShape::Round : v == "square" ? SvgShape::Square : SvgShape::Butt;
    } else if (name == "stroke-linejoin") {
        std::string_view v(value);
        s.join = v == "round" ? SvgShape::RoundJoin : v == "bevel" ? SvgShape::Bevel : SvgShape::Miter;
    } else if (name == "fill-rule") {
        s.evenOdd = std::string_view(value) == "evenodd";
    } else if (name == "stroke-dasharray") {
        // The new list replaces the inherited one even when nothing can be read from it, so "none"
        // gives a solid line.
        s.dashes.clear();
        const char* p = value;
        const char* end = value + std::strlen(value);
        double v;
        bool bad = false;
        while (s.dashes.size() < 64 && number(p, end, v)) {
            if (v < 0) bad = true;
            s.dashes.push_back(v);
        }
        double total = 0;
        for (double d : s.dashes) total += d;
        // A negative entry, or a list adding up to zero, means a solid line. It also keeps out a
        // pattern of no length, which would never advance along the stroke.
        if (bad || !(total > 0)) s.dashes.clear();
        else if (s.dashes.size() % 2) s.dashes.insert(s.dashes.end(), s.dashes.begin(), s.dashes.end());
    } else if (name == "stroke-dashoffset") {
        double v;
        if (length(value, v)) s.dashOffset = v;
    }
}

// Takes the attributes in the order they are written, so of two that set the same property the
// later one counts.
void applyStyle(Style& s, const pugi::xml_node& node) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        std::string_view name = a.name();
        if (name == "style") {
            // "name: value; name: value"
            std::string_view text = a.value();
            while (!text.empty()) {
                auto semi = text.find(';');
                std::string_view item = text.substr(0, semi);
                // The last item may lack its semicolon; the text then becomes empty, which ends
                // the loop. An item without a colon is skipped below, after this step has already
                // moved past it.
                text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
                auto colon = item.find(':');
                if (colon == std::string_view::npos) continue;
                auto trim = [](std::string_view v) {
                    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
                    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
                    return v;
                };
                // Copied because applyProperty needs a text that ends in a null, and the view runs
                // on into the rest of the style attribute.
                std::string value(trim(item.substr(colon + 1)));
                applyProperty(s, trim(item.substr(0, colon)), value.c_str());
            }
        } else if (name == "transform") {
            // Added to the transform of the elements around this one rather than replacing it, so
            // a shape's transform leads all the way out to the view box's units.
            s.transform = multiply(s.transform, parseTransform(a.value()));
        } else {
            applyProperty(s, name, a.value());
        }
    }
}

// ---------------------------------------------------------------- paths

struct PathBuilder {
    // Keeps verbs and points in step: a Move or Line adds one point, a Cubic three, a Close none.
    // Whoever reads the shape has to take the points by the same counts.
    SvgShape& shape;
    Point current{0, 0}, start{0, 0};
    bool open = false;  // a subpath has been started

    void move(Point p) {
        shape.verbs.push_back(Verb::Move);
        shape.points.push_back(p);
        current = start = p;
        open = true;
    }
    void ensureOpen() {
        // Drawing on after a close starts a new subpath where the closed one began: in "M0 0 L5 0
        // Z L0 5" the last line runs from (0, 0).
        if (!open) move(current);
    }
    void line(Point p) {
        ensureOpen();
        shape.verbs.push_back(Verb::Line);
        shape.points.push_back(p);
        current = p;
    }
    void cubic(Point c1, Point c2, Point p) {
        ensureOpen();
        shape.verbs.push_back(Verb::Cubic);
        shape.points.insert(shape.points.end(), {c1, c2, p});
        current = p;
    }
    void close() {
        // Closing twice, or before anything is drawn, adds nothing.
        if (!open) return;
        shape.verbs.push_back(Verb::Close);
        current = start;
        open = false;
    }
    // The elliptical arc to p, as cubic curves of at most a quarter turn each.
    void arc(double rx, double ry, double degrees, bool large, bool sweep, Point p) {
        // SVG gives an arc by its ends, radii and two flags. The steps below find its centre and
        // the angles it covers, working in a frame turned by the ellipse's own rotation, with the
        // middle between the two ends as origin.
        const Point p0 = current;
        rx = std::fabs(rx), ry = std::fabs(ry);
        // An arc back to its own start is no arc in SVG, so a full turn has to be asked for in two
        // halves, as ellipse() does.
        if ((p0.x == p.x && p0.y == p.y)) return;
        if (rx < 1e-12 || ry < 1e-12) return line(p);
        const double phi = degrees * kPi / 180, cp = std::cos(phi), sp = std::sin(phi);
        const double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        // Radii too small to span the ends grow until they just do. With ends 10 apart and both
        // radii 2, lambda is 25 / 4 = 6.25, and the radii become 2 * 2.5 = 5.
        if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        // Zero at least, because rounding can push the numerator slightly below it when the radii
        // only just reach, and the square root would then be NaN.
        double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        // Two ellipses of this size pass through both ends; the sign picks the centre that fits
        // the flags.
        if (large == sweep) k = -k;
        const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        const double cx = cp * cx1 - sp * cy1 + (p0.x + p.x) / 2, cy = sp * cx1 + cp * cy1 + (p0.y + p.y) / 2;
        auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry, vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
        const double theta = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        // atan2 gives the shorter way round, between minus and plus half a turn. The sweep flag
        // fixes the direction: an angle of +90 degrees without sweep becomes -270.
        if (!sweep && delta > 0) delta -= 2 * kPi;
        if (sweep && delta < 0) delta += 2 * kPi;
        // Very large or very small values can overflow on the way here; a straight line then
        // stands in, and the path still arrives at `p`.
        if (!std::isfinite(theta) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return line(p);
        // The small allowance keeps rounding from adding a piece: half a turn that comes out a
        // hair above two quarters still makes two curves.
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
        // The length of the control arms, as a share of the slope at either end, that makes a
        // cubic follow the arc closely: about 0.5523 for a quarter turn.
        const double step = delta / pieces, t = 4.0 / 3.0 * std::tan(step / 4);
        auto on = [&](double a) { return Point{cx + rx * std::cos(a) * cp - ry * std::sin(a) * sp, cy + rx * std::cos(a) * sp + ry * std::sin(a) * cp}; };
        auto slope = [&](double a) { return Point{-rx * std::sin(a) * cp - ry * std::cos(a) * sp, -rx * std::sin(a) * sp + ry * std::cos(a) * cp}; };
        double a = theta;
        for (int i = 0; i < pieces; ++i) {
            const double b = a + step;
            const Point pa = on(a), da = slope(a), db = slope(b);
            // The last piece ends on `p` itself and not on the computed point, so rounding leaves
            // no gap before the next segment.
            const Point pb = i + 1 == pieces ? p : on(b);
            cubic({pa.x + t * da.x, pa.y + t * da.y}, {pb.x - t * db.x, pb.y - t * db.y}, pb);
            a = b;
        }
    }
};

// The path data of a <path>: read up to the first thing that makes no sense, as SVG asks.
void readPath(const char* text, SvgShape& shape) {
    // On an early return the shape keeps the segments finished so far, so a path with a mistake
    // near its end is still drawn up to there.
    PathBuilder b{shape};
    const char* p = text;
    const char* end = text + std::strlen(text);
    char command = 0;
    Point lastControl{0, 0};
    char lastKind = 0;  // 'C' or 'Q' when the previous command was a curve of that kind
    std::size_t numbers = 0;
    auto read = [&](double& v) { return ++numbers < kMaxPathNumbers && number(p, end, v); };
    auto flag = [&](bool& v) {
        // A flag is a single character and may touch what follows it. In "0110 5" the flags are 0
        // and 1 and the end point is (10, 5); number() would take "0110" as one number.
        skipSeparators(p, end);
        if (p >= end || (*p != '0' && *p != '1')) return false;
        v = *p++ == '1';
        return true;
    };
    for (;;) {
        skipSeparators(p, end);
        if (p >= end) return;
        // Without a new letter the previous command repeats: "L1 2 3 4" is two lines. After a
        // close there is nothing to repeat, so a number there ends the path.
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
        } else if (command == 0 || command == 'z' || command == 'Z') {
            return;  // numbers with no command
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
        // For a lower-case command the points count from where the command began, the control
        // points of a curve included, so this is taken before anything is drawn.
        const Point o = relative ? b.current : Point{0, 0};
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(command)));
        char kind = 0;
        double v[7];
        switch (upper) {
        case 'M':
            if (!read(v[0]) || !read(v[1])) return;
            b.move({o.x + v[0], o.y + v[1]});
            command = relative ? 'l' : 'L';  // pairs after the first are lines
            break;
        case 'L':
            if (!read(v[0]) || !read(v[1])) return;
            b.line({o.x + v[0], o.y + v[1]});
            break;
        case 'H':
            if (!read(v[0])) return;
            // Only x is read and y comes from the current point, for the relative form too; V is
            // the mirror case.
            b.line({o.x + v[0], b.current.y});
            break;
        case 'V':
            if (!read(v[0])) return;
            b.line({b.current.x, o.y + v[0]});
            break;
        case 'C':
        case 'S': {
            Point c1;
            if (upper == 'C') {
                if (!read(v[0]) || !read(v[1])) return;
                c1 = {o.x + v[0], o.y + v[1]};
            } else {
                // The smooth form mirrors the last control point through the current point: from
                // (10, 0) with the last control at (8, 3) it is (12, -3). After anything but a
                // curve of the same kind, it is the current point.
                c1 = lastKind == 'C' ? Point{2 * b.current.x - lastControl.x, 2 * b.current.y - lastControl.y} : b.current;
            }
            // The values sit at indices 2 to 5 for both forms, since S leaves out the first pair.
            if (!read(v[2]) || !read(v[3]) || !read(v[4]) || !read(v[5])) return;
            const Point c2{o.x + v[2], o.y + v[3]}, to{o.x + v[4], o.y + v[5]};
            b.cubic(c1, c2, to);
            lastControl = c2, kind = 'C';
            break;
        }
        case 'Q':
        case 'T': {
            Point c;
            if (upper == 'Q') {
                if (!read(v[0]) || !read(v[1])) return;
                c = {o.x + v[0], o.y + v[1]};
            } else {
                c = lastKind == 'Q' ? Point{2 * b.current.x - lastControl.x, 2 * b.current.y - lastControl.y} : b.current;
            }
            if (!read(v[2]) || !read(v[3])) return;
            const Point from = b.current, to{o.x + v[2], o.y + v[3]};
            // A quadratic curve is exactly a cubic whose controls lie two thirds of the way from
            // the ends to its one control point. From (0, 0) by (3, 3) to (6, 0), they are (2, 2)
            // and (4, 2).
            b.cubic({from.x + 2.0 / 3 * (c.x - from.x), from.y + 2.0 / 3 * (c.y - from.y)},
                    {to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y)}, to);
            // Keeps the quadratic's own control point, not the cubic ones derived from it, because
            // a following T mirrors this one.
            lastControl = c, kind = 'Q';
            break;
        }
        case 'A': {
            bool large, sweep;
            if (!read(v[0]) || !read(v[1]) || !read(v[2]) || !flag(large) || !flag(sweep) || !read(v[5]) || !read(v[6]))
                return;
            // An arc that ends where it starts adds nothing itself; opening the subpath first
            // keeps its starting point in the shape.
            b.ensureOpen();
            b.arc(v[0], v[1], v[2], large, sweep, {o.x + v[5], o.y + v[6]});
            break;
        }
        case 'Z':
            b.close();
            break;
        default:
            return;
        }
        // Zero after a move, line, arc or close, so an S or T that follows does not mirror an
        // outdated control point.
        lastKind = kind;
    }
}

void ellipse(SvgShape& shape, double cx, double cy, double rx, double ry) {
    // Written this way round it also refuses NaN. The shape stays empty, and SvgReader::shape
    // drops it.
    if (!(rx > 0 && ry > 0)) return;
    PathBuilder b{shape};
    b.move({cx + rx, cy});
    // Two half turns, because arc() draws nothing when its end is its start.
    b.arc(rx, ry, 0, false, true, {cx - rx, cy});
    b.arc(rx, ry, 0, false, true, {cx + rx, cy});
    b.close();
}

void rect(SvgShape& shape, double x, double y, double w, double h, double rx, double ry) {
    if (!(w > 0 && h > 0)) return;
    // A corner takes up at most half a side: with a width of 10 and rx 8, rx becomes 5 and the two
    // corners meet in the middle.
    rx = std::min(rx, w / 2), ry = std::min(ry, h / 2);
    PathBuilder b{shape};
    // Corners are round only when both radii are above zero; otherwise four lines do.
    if (rx <= 0 || ry <= 0) {
        b.move({x, y});
        b.line({x + w, y});
        b.line({x + w, y + h});
        b.line({x, y + h});
        b.close();
        return;
    }
    b.move({x + rx, y});
    b.line({x + w - rx, y});
    b.arc(rx, ry, 0, false, true, {x + w, y + ry});
    b.line({x + w, y + h - ry});
    b.arc(rx, ry, 0, false, true, {x + w - rx, y + h});
    b.line({x + rx, y + h});
    b.arc(rx, ry, 0, false, true, {x, y + h - ry});
    b.line({x, y + ry});
    b.arc(rx, ry, 0, false, true, {x + rx, y});
    b.close();
}

void points(const char* text, SvgShape& shape, bool closed) {
    PathBuilder b{shape};
    const char* p = text;
    const char* end = text + std::strlen(text);
    double x, y;
    std::size_t n = 0;
    // `n` counts pairs, the first of which is the move. A single coordinate left over at the end
    // fails the second read and is dropped.
    while (++n < kMaxPathNumbers && number(p, end, x) && number(p, end, y)) {
        if (n == 1) b.move({x, y});
        else b.line({x, y});
    }
    if (closed) b.close();
}

}  // namespace

// ---------------------------------------------------------------- reading the document

struct SvgReader {
    // Used in a fixed order by SvgArt::read: walk() collects shapes and gradient elements,
    // gradient() converts those elements, linkGradients() joins the two. The nodes kept here point
    // into the parsed document, which must outlive the reader.
    SvgArt& art;
    std::vector<std::pair<std::string, pugi::xml_node>> gradientNodes;

    // A gradient coordinate: a share of the box for the shape's own box, else of the view box.
    double coordinate(const pugi::xml_node& node, const char* name, double fallback, bool userSpace, double extent) {
        double v;
        bool percent = false;
        if (!length(node.attribute(name).value(), v, &percent)) return fallback;
        // "50%" gives 0.5 for a gradient measured on the shape's box, and 100 in user space when
        // the extent is 200.
        if (percent) return userSpace ? v / 100 * extent : v / 100;
        return v;
    }

    SvgGradient gradient(const pugi::xml_node& node) {
        SvgGradient g;
        g.radial = std::string_view(node.name()) == "radialGradient";
        g.userSpace = std::string_view(node.attribute("gradientUnits").value()) == "userSpaceOnUse";
        if (const char* t = node.attribute("gradientTransform").value(); *t) g.transform = parseTransform(t);
        // `d` is the length SVG takes percentages of when they belong to no direction, such as a
        // radius. A view box of 100 by 100 gives 100, one of 30 by 40 about 35.4.
        const double w = art.viewW_, h = art.viewH_, d = std::sqrt((w * w + h * h) / 2);
        // On the shape's own box the coordinates run from 0 to 1; in user space they cover the
        // view box. The fallbacks below build on this: a linear gradient runs left to right along
        // the top, a radial one fills from the middle.
        const double ox = g.userSpace ? art.viewX_ : 0, oy = g.userSpace ? art.viewY_ : 0;
        const double sw = g.userSpace ? w : 1, sh = g.userSpace ? h : 1, sd = g.userSpace ? d : 1;
        if (g.radial) {
            g.cx = coordinate(node, "cx", ox + 0.5 * sw, g.userSpace, w);
            g.cy = coordinate(node, "cy", oy + 0.5 * sh, g.userSpace, h);
            g.r = coordinate(node, "r", 0.5 * sd, g.userSpace, d);
        } else {
            g.x1 = coordinate(node, "x1", ox, g.userSpace, w);
            g.y1 = coordinate(node, "y1", oy, g.userSpace, h);
            g.x2 = coordinate(node, "x2", ox + sw, g.userSpace, w);
            g.y2 = coordinate(node, "y2", oy, g.userSpace, h);
        }
        struct Stop {
            double offset;
            Color color;
        };
        std::vector<Stop> stops;
        for (const pugi::xml_node& s : node.children("stop")) {
            // Stops after the first 256 are ignored.
            if (stops.size() >= 256) break;
            Style style;
            style.fill = {};
            Stop stop{0, {0, 0, 0, 1}};
            double offset;
            bool percent = false;
            if (length(s.attribute("offset").value(), offset, &percent)) stop.offset = std::clamp(percent ? offset / 100 : offset, 0.0, 1.0);
            // Offsets may not go backwards: a stop at 0.4 after one at 0.6 moves to 0.6. The
            // search for the ramp's colours below relies on this order.
            if (!stops.empty()) stop.offset = std::max(stop.offset, stops.back().offset);
            float opacity = unit(s.attribute("stop-opacity").value(), 1);
            if (const char* c = s.attribute("stop-color").value(); *c) parseColor(c, stop.color);
            // The stop's style attribute may say the same.
            std::string_view styleText = s.attribute("style").value();
            // Read after the attributes, so the style's value replaces theirs when it can be read.
            for (std::string_view key : {"stop-color:", "stop-opacity:"}) {
                auto at = styleText.find(key);
                if (at == std::string_view::npos) continue;
                std::string_view rest = styleText.substr(at + key.size());
                std::string value(rest.substr(0, rest.find(';')));
                if (key == "stop-color:") parseColor(value, stop.color);
                else opacity = unit(value.c_str(), opacity);
            }
            // Multiplied and not assigned, so a "transparent" stop keeps its alpha of 0 whatever
            // its opacity says.
            stop.color.a *= opacity;
            stops.push_back(stop);
        }
        // A gradient without stops paints nothing; one clear stop gives the code below something
        // to read.
        if (stops.empty()) stops.push_back({0, {0, 0, 0, 0}});
        for (int i = 0; i < 256; ++i) {
            const double t = i / 255.0;
            // Finds the first stop at or after `t`. Where two stops share an offset, the colours
            // before it lead to the first and those after it start from the second, which makes a
            // hard edge.
            std::size_t k = 0;
            while (k < stops.size() && stops[k].offset < t) ++k;
            if (k == 0) g.ramp[i] = stops.front().color;
            else if (k == stops.size()) g.ramp[i] = stops.back().color;
            else {
                const Stop &a = stops[k - 1], &b = stops[k];
                const double span = b.offset - a.offset;
                // How far `t` lies between the two stops: entry 102 is t = 0.4, and between stops
                // at 0.2 and 0.6 that gives 0.5, an even mix.
                const float u = span > 0 ? static_cast<float>((t - a.offset) / span) : 1.0f;
                g.ramp[i] = {a.color.r + (b.color.r - a.color.r) * u, a.color.g + (b.color.g - a.color.g) * u,
                             a.color.b + (b.color.b - a.color.b) * u, a.color.a + (b.color.a - a.color.a) * u};
            }
        }
        return g;
    }

    void shape(const pugi::xml_node& node, const Style& style) {
        std::string_view name = node.name();
        SvgShape s;
        if (name == "path") readPath(node.attribute("d").value(), s);
        else if (name == "circle") {
            const double r = lengthOr(node, "r", 0);
            ellipse(s, lengthOr(node, "cx", 0), lengthOr(node, "cy", 0), r, r);
        } else if (name == "ellipse") {
            // -1 stands for a radius that is not given, which then takes the other's value: rx="4"
            // alone means 4 both ways. With neither given both stay at -1, and ellipse() draws
            // nothing.
            double rx = lengthOr(node, "rx", -1), ry = lengthOr(node, "ry", -1);
            if (rx < 0) rx = ry;
            if (ry < 0) ry = rx;
            ellipse(s, lengthOr(node, "cx", 0), lengthOr(node, "cy", 0), rx, ry);
        } else if (name == "rect") {
            // As for an ellipse, one radius serves for both. With neither given, the max below
            // turns -1 into 0, which means square corners.
            double rx = lengthOr(node, "rx", -1), ry = lengthOr(node, "ry", -1);
            if (rx < 0) rx = ry;
            if (ry < 0) ry = rx;
            rect(s, lengthOr(node, "x", 0), lengthOr(node, "y", 0), lengthOr(node, "width", 0), lengthOr(node, "height", 0),
                 std::max(rx, 0.0), std::max(ry, 0.0));
        } else if (name == "line") {
            PathBuilder b{s};
            b.move({lengthOr(node, "x1", 0), lengthOr(node, "y1", 0)});
            b.line({lengthOr(node, "x2", 0), lengthOr(node, "y2", 0)});
        } else if (name == "polyline" || name == "polygon") {
            points(node.attribute("points").value(), s, name == "polygon");
        } else {
            return;
        }
        if (s.verbs.empty()) return;
        s.transform = style.transform;
        s.fill = style.fill;
        s.stroke = style.stroke;
        // The element's own opacity fades its fill and its stroke alike, on top of the opacity of
        // each.
        s.fillAlpha = style.fillOpacity * style.opacity;
        s.strokeAlpha = style.strokeOpacity * style.opacity;
        s.strokeWidth = style.strokeWidth;
        s.miterLimit = style.miterLimit;
        s.cap = style.cap;
        s.join = style.join;
        s.dashes = style.dashes;
        s.dashOffset = style.dashOffset;
        s.evenOdd = style.evenOdd;
        // A stroke without width is cleared as well, so that the next line can drop a shape with
        // nothing to paint before it counts against kMaxShapes.
        if (s.stroke.kind == Paint::None || s.strokeWidth <= 0) s.stroke = {};
        if (s.fill.kind == Paint::None && s.stroke.kind == Paint::None) return;
        art.shapes_.push_back(std::move(s));
    }

    // The elements inside `root`, each with the style of those around it; no deeper than kMaxDepth.
    void walk(const pugi::xml_node& root, const Style& rootStyle) {
        // One entry for each open element: the child to visit next and the style its children
        // start from. An explicit stack in place of recursion keeps deep nesting off the call
        // stack.
        struct Level {
            pugi::xml_node next;
            Style style;
        };
        std::vector<Level> stack;
        stack.push_back({root.first_child(), rootStyle});
        while (!stack.empty()) {
            pugi::xml_node node = stack.back().next;
            if (!node) {
                stack.pop_back();
                continue;
            }
            // Moved on before anything is pushed, because back() is a different level afterwards.
            stack.back().next = node.next_sibling();
            if (node.type() != pugi::node_element) continue;
            std::string_view name = node.name();
            // Gradients are collected wherever they stand, not only in <defs>, and converted after
            // the walk.
            if (name == "linearGradient" || name == "radialGradient") {
                if (const char* id = node.attribute("id").value(); *id) gradientNodes.emplace_back(id, node);
                continue;
            }
            if (name == "defs") {
                // Only gradients directly inside <defs> are taken; shapes defined there are not
                // drawn.
                for (const pugi::xml_node& d : node.children())
                    if (std::string_view n = d.name(); n == "linearGradient" || n == "radialGradient")
                        if (const char* id = d.attribute("id").value(); *id) gradientNodes.emplace_back(id, d);
                continue;
            }
            // A copy, so what this element sets reaches its own children but not its siblings.
            Style style = stack.back().style;
            applyStyle(style, node);
            if (name == "g" || name == "svg") {
                // Only groups are entered. The children of any other element are not visited, and
                // a group past the depth limit is left out with its contents.
                if (stack.size() < kMaxDepth) stack.push_back({node.first_child(), style});
                continue;
            }
            if (art.shapes_.size() < kMaxShapes) shape(node, style);
        }
    }

    void linkGradients() {
        for (SvgShape& s : art.shapes_)
            for (Paint* paint : {&s.fill, &s.stroke}) {
                if (paint->kind != Paint::Gradient) continue;
                int found = -1;
                // With two gradients of the same id the first in the document counts. The index
                // also fits art.gradients_, because read() adds one gradient per collected node in
                // the same order.
                for (std::size_t i = 0; i < gradientNodes.size() && found < 0; ++i)
                    if (gradientNodes[i].first == paint->ref) found = static_cast<int>(i);
                paint->ref.clear();
                if (found < 0) {
                    *paint = {};  // a missing gradient paints nothing
                    continue;
                }
                paint->gradient = found;
            }
    }
};

// Returns null with the reason in `error`, or the finished art with `error` left as it was.
std::unique_ptr<SvgArt> SvgArt::read(std::string_view text, std::string& error) {
    pugi::xml_document doc;
    pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!parsed) {
        error = std::string("not readable XML (") + parsed.description() + " at byte " + std::to_string(parsed.offset) + ")";
        return nullptr;
    }
    pugi::xml_node root = doc.child("svg");
    if (!root) {
        error = "no <svg> element";
        return nullptr;
    }
    std::unique_ptr<SvgArt> art(new SvgArt());
    double w = 0, h = 0, vb[4] = {0, 0, 0, 0};
    bool wPercent = false, hPercent = false;
    // A width in percent depends on surroundings a sprite does not have, so it counts as not
    // given; the same goes for the height.
    const bool hasW = length(root.attribute("width").value(), w, &wPercent) && !wPercent && w > 0;
    const bool hasH = length(root.attribute("height").value(), h, &hPercent) && !hPercent && h > 0;
    bool hasView = false;
    if (const char* v = root.attribute("viewBox").value(); *v) {
        const char* p = v;
        const char* end = v + std::strlen(v);
        // A view box with fewer than four numbers, or without a positive size, counts as not
        // given.
        hasView = number(p, end, vb[0]) && number(p, end, vb[1]) && number(p, end, vb[2]) && number(p, end, vb[3]) &&
                  vb[2] > 0 && vb[3] > 0;
    }
    if (!hasView) vb[0] = vb[1] = 0, vb[2] = hasW ? w : 0, vb[3] = hasH ? h : 0;
    // A missing side follows from the other by the view box's shape: with viewBox "0 0 200 100"
    // and a height of 50, the width is 50 * 200 / 100 = 100. With neither side given, the view
    // box's size is taken as it is.
    if (!hasW) w = hasView ? (hasH ? h * vb[2] / vb[3] : vb[2]) : 0;
    if (!hasH) h = hasView ? (hasW ? w * vb[3] / vb[2] : vb[3]) : 0;
    // Reached, for example, with a width alone and no view box. Everything after this can divide
    // by the four sizes.
    if (!(w > 0 && h > 0 && vb[2] > 0 && vb[3] > 0)) {
        error = "the <svg> element gives no size (width and height, or a viewBox)";
        return nullptr;
    }
    constexpr double kLargest = 1 << 20;
    if (w > kLargest || h > kLargest) {
        error = "the <svg> element's size (" + std::to_string(w) + " x " + std::to_string(h) + ") is too large";
        return nullptr;
    }
    art->width_ = static_cast<float>(w), art->height_ = static_cast<float>(h);
    // Set before the gradients are converted, since gradient() measures user-space coordinates
    // against the view box.
    art->viewX_ = vb[0], art->viewY_ = vb[1], art->viewW_ = vb[2], art->viewH_ = vb[3];
    art->stretch_ = std::string_view(root.attribute("preserveAspectRatio").value()).substr(0, 4) == "none";

    SvgReader reader{*art, {}};
    Style style;
    // Paint and stroke settings on the <svg> element reach the whole picture through this style.
    applyStyle(style, root);
    style.transform = {};  // a transform on <svg> itself is not SVG 1.1
    reader.walk(root, style);
    // Must come after the walk, when the list of nodes is complete, and before the reader and the
    // document go out of scope.
    for (auto& [id, node] : reader.gradientNodes) art->gradients_.push_back(reader.gradient(node));
    reader.linkGradients();
    return art;
}

SvgArt::~SvgArt() = default;

float SvgArt::fit(int boxWidth, int boxHeight, int& width, int& height) const {
    // In single precision, as the pictures SDL_image made before had it: a side can come out one
    // pixel larger than the box.
    float scale = 1;
    // The tighter side decides: art of 100 by 50 in a box of 40 by 40 gets scale 0.4 and measures
    // 40 by 20. A box side of zero or less sets no limit, and with neither side given the art
    // keeps its own size.
    if (boxWidth > 0 && boxHeight > 0) scale = std::min(static_cast<float>(boxWidth) / width_, static_cast<float>(boxHeight) / height_);
    else if (boxWidth > 0) scale = static_cast<float>(boxWidth) / width_;
    else if (boxHeight > 0) scale = static_cast<float>(boxHeight) / height_;
    // Rounded up so that a partly covered last pixel is not cut off, and at least 1 so that very
    // thin art still has a picture.
    auto side = [&](float v) { return static_cast<int>(std::clamp(std::ceil(v * scale), 1.0f, 1e6f)); };
    width = side(width_);
    height = side(height_);
    return scale;
}

}  // namespace engine::backends
