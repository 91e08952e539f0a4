#include "SvgArt.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace engine::backends {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kSubRows = 8;         // sample lines across every pixel row
constexpr double kTolerance = 0.15;  // how far (in pixels) a flattened curve may stray from the curve
constexpr int kMaxDepth = 64;        // elements nested deeper are left out
constexpr std::size_t kMaxShapes = 100000;
constexpr std::size_t kMaxPathNumbers = 1 << 20;
// Drawing work is bounded whatever the file says: once the sample lines crossed by edges reach
// this many, the shapes still to come are left out.
constexpr double kMaxEdgeLines = 5e7;
constexpr std::size_t kMaxDashes = 1 << 16;

struct Point {
    double x, y;
};

Point apply(const SvgMatrix& m, Point p) { return {m.a * p.x + m.c * p.y + m.e, m.b * p.x + m.d * p.y + m.f}; }

SvgMatrix multiply(const SvgMatrix& l, const SvgMatrix& r) {  // l after r
    return {l.a * r.a + l.c * r.b, l.b * r.a + l.d * r.b, l.a * r.c + l.c * r.d,
            l.b * r.c + l.d * r.d, l.a * r.e + l.c * r.f + l.e, l.b * r.e + l.d * r.f + l.f};
}

bool invert(const SvgMatrix& m, SvgMatrix& out) {
    const double det = m.a * m.d - m.b * m.c;
    if (!std::isfinite(det) || std::fabs(det) < 1e-12) return false;
    out = {m.d / det, -m.b / det, -m.c / det, m.a / det, (m.c * m.f - m.d * m.e) / det, (m.b * m.e - m.a * m.f) / det};
    return true;
}

// ---------------------------------------------------------------- reading numbers

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

void skipSeparators(const char*& p, const char* end) {
    while (p < end && (isSpace(*p) || *p == ',')) ++p;
}

bool number(const char*& p, const char* end, double& out) {
    skipSeparators(p, end);
    const char* start = p;
    if (p < end && *p == '+') ++p;
    if (p < end && *p == '+') return false;
    auto [next, ec] = std::from_chars(p, end, out);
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
    if (!number(p, end, out)) return false;
    if (percent) *percent = p < end && *p == '%';
    return true;
}

double lengthOr(const pugi::xml_node& node, const char* name, double fallback) {
    double v;
    return length(node.attribute(name).value(), v) ? v : fallback;
}

// ---------------------------------------------------------------- colours and paint

struct Color {
    float r = 0, g = 0, b = 0, a = 1;  // straight, 0..1
};

bool hex(char c, int& v) {
    if (c >= '0' && c <= '9') v = c - '0';
    else if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
    else return false;
    return true;
}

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

struct Paint {
    enum Kind { None, Solid, Gradient } kind = None;
    Color color;
    std::string ref;   // the gradient's id, while reading
    int gradient = -1;
};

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
        if (kind == "matrix" && n == 6) t = {v[0], v[1], v[2], v[3], v[4], v[5]};
        else if (kind == "translate" && n >= 1) t.e = v[0], t.f = n > 1 ? v[1] : 0;
        else if (kind == "scale" && n >= 1) t.a = v[0], t.d = n > 1 ? v[1] : v[0];
        else if (kind == "rotate" && (n == 1 || n == 3)) {
            const double r = v[0] * kPi / 180, c = std::cos(r), s = std::sin(r);
            t = {c, s, -s, c, 0, 0};
            if (n == 3) {
                t.e = v[1] - c * v[1] + s * v[2];
                t.f = v[2] - s * v[1] - c * v[2];
            }
        } else if (kind == "skewX" && n == 1) t.c = std::tan(v[0] * kPi / 180);
        else if (kind == "skewY" && n == 1) t.b = std::tan(v[0] * kPi / 180);
        else return m;
        m = multiply(m, t);
    }
}

}  // namespace

// ---------------------------------------------------------------- what is drawn

enum class Verb : std::uint8_t { Move, Line, Cubic, Close };

struct SvgGradient {
    bool radial = false;
    bool userSpace = false;
    double x1 = 0, y1 = 0, x2 = 1, y2 = 0;  // linear: from (x1, y1) to (x2, y2)
    double cx = 0.5, cy = 0.5, r = 0.5;    // radial
    SvgMatrix transform;
    std::array<Color, 256> ramp;
};

struct SvgShape {
    std::vector<Verb> verbs;
    std::vector<Point> points;  // Move and Line take one, Cubic three, Close none
    SvgMatrix transform;
    Paint fill, stroke;
    float fillAlpha = 1, strokeAlpha = 1;  // opacity times fill- or stroke-opacity
    double strokeWidth = 1, miterLimit = 4;
    enum Cap { Butt, Round, Square } cap = Butt;
    enum Join { Miter, RoundJoin, Bevel } join = Miter;
    std::vector<double> dashes;
    double dashOffset = 0;
    bool evenOdd = false;
};

namespace {

// What an element passes to those inside it.
struct Style {
    Paint fill{Paint::Solid, {0, 0, 0, 1}, {}, -1};
    Paint stroke;
    float fillOpacity = 1, strokeOpacity = 1, opacity = 1;
    double strokeWidth = 1, miterLimit = 4;
    SvgShape::Cap cap = SvgShape::Butt;
    SvgShape::Join join = SvgShape::Miter;
    std::vector<double> dashes;
    double dashOffset = 0;
    bool evenOdd = false;
    SvgMatrix transform;
};

float unit(const char* text, float fallback) {
    double v;
    bool percent = false;
    if (!length(text, v, &percent)) return fallback;
    if (percent) v /= 100;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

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
        if (bad || !(total > 0)) s.dashes.clear();
        else if (s.dashes.size() % 2) s.dashes.insert(s.dashes.end(), s.dashes.begin(), s.dashes.end());
    } else if (name == "stroke-dashoffset") {
        double v;
        if (length(value, v)) s.dashOffset = v;
    }
}

void applyStyle(Style& s, const pugi::xml_node& node) {
    for (const pugi::xml_attribute& a : node.attributes()) {
        std::string_view name = a.name();
        if (name == "style") {
            // "name: value; name: value"
            std::string_view text = a.value();
            while (!text.empty()) {
                auto semi = text.find(';');
                std::string_view item = text.substr(0, semi);
                text = semi == std::string_view::npos ? std::string_view() : text.substr(semi + 1);
                auto colon = item.find(':');
                if (colon == std::string_view::npos) continue;
                auto trim = [](std::string_view v) {
                    while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
                    while (!v.empty() && isSpace(v.back())) v.remove_suffix(1);
                    return v;
                };
                std::string value(trim(item.substr(colon + 1)));
                applyProperty(s, trim(item.substr(0, colon)), value.c_str());
            }
        } else if (name == "transform") {
            s.transform = multiply(s.transform, parseTransform(a.value()));
        } else {
            applyProperty(s, name, a.value());
        }
    }
}

// ---------------------------------------------------------------- paths

struct PathBuilder {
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
        if (!open) return;
        shape.verbs.push_back(Verb::Close);
        current = start;
        open = false;
    }
    // The elliptical arc to p, as cubic curves of at most a quarter turn each.
    void arc(double rx, double ry, double degrees, bool large, bool sweep, Point p) {
        const Point p0 = current;
        rx = std::fabs(rx), ry = std::fabs(ry);
        if ((p0.x == p.x && p0.y == p.y)) return;
        if (rx < 1e-12 || ry < 1e-12) return line(p);
        const double phi = degrees * kPi / 180, cp = std::cos(phi), sp = std::sin(phi);
        const double dx = (p0.x - p.x) / 2, dy = (p0.y - p.y) / 2;
        const double x1 = cp * dx + sp * dy, y1 = -sp * dx + cp * dy;
        const double lambda = x1 * x1 / (rx * rx) + y1 * y1 / (ry * ry);
        if (lambda > 1) rx *= std::sqrt(lambda), ry *= std::sqrt(lambda);
        double num = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
        double den = rx * rx * y1 * y1 + ry * ry * x1 * x1;
        double k = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0;
        if (large == sweep) k = -k;
        const double cx1 = k * rx * y1 / ry, cy1 = -k * ry * x1 / rx;
        const double cx = cp * cx1 - sp * cy1 + (p0.x + p.x) / 2, cy = sp * cx1 + cp * cy1 + (p0.y + p.y) / 2;
        auto angle = [](double ux, double uy, double vx, double vy) {
            return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
        };
        const double ux = (x1 - cx1) / rx, uy = (y1 - cy1) / ry, vx = (-x1 - cx1) / rx, vy = (-y1 - cy1) / ry;
        const double theta = angle(1, 0, ux, uy);
        double delta = angle(ux, uy, vx, vy);
        if (!sweep && delta > 0) delta -= 2 * kPi;
        if (sweep && delta < 0) delta += 2 * kPi;
        if (!std::isfinite(theta) || !std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy)) return line(p);
        const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(delta) / (kPi / 2) - 1e-9)));
        const double step = delta / pieces, t = 4.0 / 3.0 * std::tan(step / 4);
        auto on = [&](double a) { return Point{cx + rx * std::cos(a) * cp - ry * std::sin(a) * sp, cy + rx * std::cos(a) * sp + ry * std::sin(a) * cp}; };
        auto slope = [&](double a) { return Point{-rx * std::sin(a) * cp - ry * std::cos(a) * sp, -rx * std::sin(a) * sp + ry * std::cos(a) * cp}; };
        double a = theta;
        for (int i = 0; i < pieces; ++i) {
            const double b = a + step;
            const Point pa = on(a), da = slope(a), db = slope(b);
            const Point pb = i + 1 == pieces ? p : on(b);
            cubic({pa.x + t * da.x, pa.y + t * da.y}, {pb.x - t * db.x, pb.y - t * db.y}, pb);
            a = b;
        }
    }
};

// The path data of a <path>: read up to the first thing that makes no sense, as SVG asks.
void readPath(const char* text, SvgShape& shape) {
    PathBuilder b{shape};
    const char* p = text;
    const char* end = text + std::strlen(text);
    char command = 0;
    Point lastControl{0, 0};
    char lastKind = 0;  // 'C' or 'Q' when the previous command was a curve of that kind
    std::size_t numbers = 0;
    auto read = [&](double& v) { return ++numbers < kMaxPathNumbers && number(p, end, v); };
    auto flag = [&](bool& v) {
        skipSeparators(p, end);
        if (p >= end || (*p != '0' && *p != '1')) return false;
        v = *p++ == '1';
        return true;
    };
    for (;;) {
        skipSeparators(p, end);
        if (p >= end) return;
        if (std::isalpha(static_cast<unsigned char>(*p))) {
            command = *p++;
        } else if (command == 0 || command == 'z' || command == 'Z') {
            return;  // numbers with no command
        }
        const bool relative = std::islower(static_cast<unsigned char>(command));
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
                c1 = lastKind == 'C' ? Point{2 * b.current.x - lastControl.x, 2 * b.current.y - lastControl.y} : b.current;
            }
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
            b.cubic({from.x + 2.0 / 3 * (c.x - from.x), from.y + 2.0 / 3 * (c.y - from.y)},
                    {to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y)}, to);
            lastControl = c, kind = 'Q';
            break;
        }
        case 'A': {
            bool large, sweep;
            if (!read(v[0]) || !read(v[1]) || !read(v[2]) || !flag(large) || !flag(sweep) || !read(v[5]) || !read(v[6]))
                return;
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
        lastKind = kind;
    }
}

void ellipse(SvgShape& shape, double cx, double cy, double rx, double ry) {
    if (!(rx > 0 && ry > 0)) return;
    PathBuilder b{shape};
    b.move({cx + rx, cy});
    b.arc(rx, ry, 0, false, true, {cx - rx, cy});
    b.arc(rx, ry, 0, false, true, {cx + rx, cy});
    b.close();
}

void rect(SvgShape& shape, double x, double y, double w, double h, double rx, double ry) {
    if (!(w > 0 && h > 0)) return;
    rx = std::min(rx, w / 2), ry = std::min(ry, h / 2);
    PathBuilder b{shape};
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
    while (++n < kMaxPathNumbers && number(p, end, x) && number(p, end, y)) {
        if (n == 1) b.move({x, y});
        else b.line({x, y});
    }
    if (closed) b.close();
}

}  // namespace

// ---------------------------------------------------------------- reading the document

struct SvgReader {
    SvgArt& art;
    std::vector<std::pair<std::string, pugi::xml_node>> gradientNodes;

    // A gradient coordinate: a share of the box for the shape's own box, else of the view box.
    double coordinate(const pugi::xml_node& node, const char* name, double fallback, bool userSpace, double extent) {
        double v;
        bool percent = false;
        if (!length(node.attribute(name).value(), v, &percent)) return fallback;
        if (percent) return userSpace ? v / 100 * extent : v / 100;
        return v;
    }

    SvgGradient gradient(const pugi::xml_node& node) {
        SvgGradient g;
        g.radial = std::string_view(node.name()) == "radialGradient";
        g.userSpace = std::string_view(node.attribute("gradientUnits").value()) == "userSpaceOnUse";
        if (const char* t = node.attribute("gradientTransform").value(); *t) g.transform = parseTransform(t);
        const double w = art.viewW_, h = art.viewH_, d = std::sqrt((w * w + h * h) / 2);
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
            if (stops.size() >= 256) break;
            Style style;
            style.fill = {};
            Stop stop{0, {0, 0, 0, 1}};
            double offset;
            bool percent = false;
            if (length(s.attribute("offset").value(), offset, &percent)) stop.offset = std::clamp(percent ? offset / 100 : offset, 0.0, 1.0);
            if (!stops.empty()) stop.offset = std::max(stop.offset, stops.back().offset);
            float opacity = unit(s.attribute("stop-opacity").value(), 1);
            if (const char* c = s.attribute("stop-color").value(); *c) parseColor(c, stop.color);
            // The stop's style attribute may say the same.
            std::string_view styleText = s.attribute("style").value();
            for (std::string_view key : {"stop-color:", "stop-opacity:"}) {
                auto at = styleText.find(key);
                if (at == std::string_view::npos) continue;
                std::string_view rest = styleText.substr(at + key.size());
                std::string value(rest.substr(0, rest.find(';')));
                if (key == "stop-color:") parseColor(value, stop.color);
                else opacity = unit(value.c_str(), opacity);
            }
            stop.color.a *= opacity;
            stops.push_back(stop);
        }
        if (stops.empty()) stops.push_back({0, {0, 0, 0, 0}});
        for (int i = 0; i < 256; ++i) {
            const double t = i / 255.0;
            std::size_t k = 0;
            while (k < stops.size() && stops[k].offset < t) ++k;
            if (k == 0) g.ramp[i] = stops.front().color;
            else if (k == stops.size()) g.ramp[i] = stops.back().color;
            else {
                const Stop &a = stops[k - 1], &b = stops[k];
                const double span = b.offset - a.offset;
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
            double rx = lengthOr(node, "rx", -1), ry = lengthOr(node, "ry", -1);
            if (rx < 0) rx = ry;
            if (ry < 0) ry = rx;
            ellipse(s, lengthOr(node, "cx", 0), lengthOr(node, "cy", 0), rx, ry);
        } else if (name == "rect") {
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
        s.fillAlpha = style.fillOpacity * style.opacity;
        s.strokeAlpha = style.strokeOpacity * style.opacity;
        s.strokeWidth = style.strokeWidth;
        s.miterLimit = style.miterLimit;
        s.cap = style.cap;
        s.join = style.join;
        s.dashes = style.dashes;
        s.dashOffset = style.dashOffset;
        s.evenOdd = style.evenOdd;
        if (s.stroke.kind == Paint::None || s.strokeWidth <= 0) s.stroke = {};
        if (s.fill.kind == Paint::None && s.stroke.kind == Paint::None) return;
        art.shapes_.push_back(std::move(s));
    }

    // The elements inside `root`, each with the style of those around it; no deeper than kMaxDepth.
    void walk(const pugi::xml_node& root, const Style& rootStyle) {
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
            stack.back().next = node.next_sibling();
            if (node.type() != pugi::node_element) continue;
            std::string_view name = node.name();
            if (name == "linearGradient" || name == "radialGradient") {
                if (const char* id = node.attribute("id").value(); *id) gradientNodes.emplace_back(id, node);
                continue;
            }
            if (name == "defs") {
                for (const pugi::xml_node& d : node.children())
                    if (std::string_view n = d.name(); n == "linearGradient" || n == "radialGradient")
                        if (const char* id = d.attribute("id").value(); *id) gradientNodes.emplace_back(id, d);
                continue;
            }
            Style style = stack.back().style;
            applyStyle(style, node);
            if (name == "g" || name == "svg") {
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
    const bool hasW = length(root.attribute("width").value(), w, &wPercent) && !wPercent && w > 0;
    const bool hasH = length(root.attribute("height").value(), h, &hPercent) && !hPercent && h > 0;
    bool hasView = false;
    if (const char* v = root.attribute("viewBox").value(); *v) {
        const char* p = v;
        const char* end = v + std::strlen(v);
        hasView = number(p, end, vb[0]) && number(p, end, vb[1]) && number(p, end, vb[2]) && number(p, end, vb[3]) &&
                  vb[2] > 0 && vb[3] > 0;
    }
    if (!hasView) vb[0] = vb[1] = 0, vb[2] = hasW ? w : 0, vb[3] = hasH ? h : 0;
    if (!hasW) w = hasView ? (hasH ? h * vb[2] / vb[3] : vb[2]) : 0;
    if (!hasH) h = hasView ? (hasW ? w * vb[3] / vb[2] : vb[3]) : 0;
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
    art->viewX_ = vb[0], art->viewY_ = vb[1], art->viewW_ = vb[2], art->viewH_ = vb[3];
    art->stretch_ = std::string_view(root.attribute("preserveAspectRatio").value()).substr(0, 4) == "none";

    SvgReader reader{*art, {}};
    Style style;
    applyStyle(style, root);
    style.transform = {};  // a transform on <svg> itself is not SVG 1.1
    reader.walk(root, style);
    for (auto& [id, node] : reader.gradientNodes) art->gradients_.push_back(reader.gradient(node));
    reader.linkGradients();
    return art;
}

SvgArt::~SvgArt() = default;

float SvgArt::fit(int boxWidth, int boxHeight, int& width, int& height) const {
    // In single precision, as the pictures SDL_image made before had it: a side can come out one
    // pixel larger than the box.
    float scale = 1;
    if (boxWidth > 0 && boxHeight > 0) scale = std::min(static_cast<float>(boxWidth) / width_, static_cast<float>(boxHeight) / height_);
    else if (boxWidth > 0) scale = static_cast<float>(boxWidth) / width_;
    else if (boxHeight > 0) scale = static_cast<float>(boxHeight) / height_;
    auto side = [&](float v) { return static_cast<int>(std::clamp(std::ceil(v * scale), 1.0f, 1e6f)); };
    width = side(width_);
    height = side(height_);
    return scale;
}

void SvgArt::drawFitted(float scale, std::uint32_t* pixels, int pitch, int width, int height) const {
    // The art's own size times the scale; the view box fills that (its proportions kept, centred,
    // unless the art asks to be stretched).
    const double vw = width_ * scale, vh = height_ * scale;
    SvgMatrix view;
    if (stretch_) {
        view = {vw / viewW_, 0, 0, vh / viewH_, -viewX_ * vw / viewW_, -viewY_ * vh / viewH_};
    } else {
        const double k = std::min(vw / viewW_, vh / viewH_);
        view = {k, 0, 0, k, (vw - viewW_ * k) / 2 - viewX_ * k, (vh - viewH_ * k) / 2 - viewY_ * k};
    }
    draw(view, pixels, pitch, width, height);
}

void SvgArt::drawStretched(std::uint32_t* pixels, int pitch, int width, int height, int top, int rows) const {
    const double sx = width / viewW_, sy = height / viewH_;
    draw({sx, 0, 0, sy, -viewX_ * sx, -viewY_ * sy - top}, pixels, pitch, width, rows);
}

// ---------------------------------------------------------------- drawing

namespace {

struct Edge {
    float x0, y0, x1, y1, slope;  // y0 < y1; slope is dx/dy
    int dir;
};

// Edges of polygons in pixel coordinates, with the drawing-work bound.
struct Edges {
    std::vector<Edge> list;
    int rows;
    double& work;

    void add(Point a, Point b, int dir) {
        if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) return;
        if (a.y == b.y) return;
        if (a.y > b.y) std::swap(a, b), dir = -dir;
        if (b.y <= 0 || a.y >= rows) return;
        const double slope = (b.x - a.x) / (b.y - a.y);
        // Clipped to the rows drawn (a little outside them), so that huge numbers stay in range.
        if (a.y < -1) a.x += slope * (-1 - a.y), a.y = -1;
        if (b.y > rows + 1) b.x -= slope * (b.y - rows - 1), b.y = rows + 1;
        list.push_back({static_cast<float>(std::clamp(a.x, -1e7, 1e7)), static_cast<float>(a.y),
                        static_cast<float>(std::clamp(b.x, -1e7, 1e7)), static_cast<float>(b.y),
                        static_cast<float>(std::clamp(slope, -1e7, 1e7)), dir});
        work += (b.y - a.y) * kSubRows;
    }
    // A closed polygon; with `positive`, turned so that its inside always counts +1, so that the
    // pieces of a stroke add up to their union.
    void polygon(const Point* p, std::size_t n, bool positive) {
        if (n < 2) return;
        int dir = 1;
        if (positive) {
            double area = 0;
            for (std::size_t i = 0; i < n; ++i) {
                const Point &u = p[i], &v = p[(i + 1) % n];
                area += u.x * v.y - v.x * u.y;
            }
            dir = area < 0 ? -1 : 1;
        }
        for (std::size_t i = 0; i < n; ++i) add(p[i], p[(i + 1) % n], dir);
    }
};

// Fills the edges: for every pixel row touched, calls blend(y, x0, x1, coverage) with the share
// (0..1) of each pixel from x0 to x1 (exclusive) that is inside.
// Buffers kept from one shape to the next (a picture's workers would otherwise queue for the
// allocator).
struct Scratch {
    std::vector<float> direct, cover;  // width + 2 each, left zero between rows
    std::vector<const Edge*> active;
    std::vector<std::pair<float, int>> crossings;
    std::vector<Point> pts, outline, piece;
};

template <typename Blend>
void fill(std::vector<Edge>& edges, bool evenOdd, int width, int rows, Scratch& scratch, Blend&& blend) {
    if (edges.empty()) return;
    std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
    float top = edges.front().y0, bottom = top;
    for (const Edge& e : edges) bottom = std::max(bottom, e.y1);
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int y1 = std::min(rows, static_cast<int>(std::ceil(bottom)));
    std::vector<float>& direct = scratch.direct;
    std::vector<float>& cover = scratch.cover;
    direct.resize(static_cast<std::size_t>(width) + 2, 0.0f);
    cover.resize(static_cast<std::size_t>(width) + 2, 0.0f);
    std::vector<const Edge*>& active = scratch.active;
    active.clear();
    std::vector<std::pair<float, int>>& crossings = scratch.crossings;
    std::size_t next = 0;
    const float fw = static_cast<float>(width);
    for (int y = y0; y < y1; ++y) {
        const float rowTop = static_cast<float>(y), rowBottom = rowTop + 1;
        while (next < edges.size() && edges[next].y0 < rowBottom) active.push_back(&edges[next++]);
        std::erase_if(active, [&](const Edge* e) { return e->y1 <= rowTop; });
        if (active.empty()) {
            if (next >= edges.size()) break;
            continue;
        }
        int minX = width, maxX = -1;
        auto span = [&](float a, float b) {
            a = std::clamp(a, 0.0f, fw), b = std::clamp(b, 0.0f, fw);
            if (b <= a) return;
            const int ia = static_cast<int>(a), ib = static_cast<int>(b);
            minX = std::min(minX, ia), maxX = std::max(maxX, std::min(ib, width - 1));
            if (ia == ib) {
                direct[ia] += b - a;
                return;
            }
            direct[ia] += static_cast<float>(ia + 1) - a;
            cover[ia + 1] += 1;
            cover[ib] -= 1;
            direct[ib] += b - static_cast<float>(ib);
        };
        for (int s = 0; s < kSubRows; ++s) {
            const float sy = rowTop + (static_cast<float>(s) + 0.5f) / kSubRows;
            crossings.clear();
            for (const Edge* e : active)
                if (e->y0 <= sy && sy < e->y1) crossings.emplace_back(e->x0 + (sy - e->y0) * e->slope, e->dir);
            if (crossings.size() < 2) continue;
            if (crossings.size() > 32) {
                std::sort(crossings.begin(), crossings.end(), [](auto& a, auto& b) { return a.first < b.first; });
            } else {
                for (std::size_t i = 1; i < crossings.size(); ++i)  // usually few
                    for (std::size_t j = i; j > 0 && crossings[j].first < crossings[j - 1].first; --j)
                        std::swap(crossings[j], crossings[j - 1]);
            }
            int winding = 0;
            float from = 0;
            for (auto& [x, dir] : crossings) {
                const bool wasIn = evenOdd ? (winding & 1) != 0 : winding != 0;
                winding += dir;
                const bool isIn = evenOdd ? (winding & 1) != 0 : winding != 0;
                if (!wasIn && isIn) from = x;
                else if (wasIn && !isIn) span(from, x);
            }
        }
        if (maxX < minX) continue;
        float run = 0;
        for (int x = minX; x <= maxX; ++x) {
            run += cover[x];
            direct[x] = std::min(1.0f, (direct[x] + run) * (1.0f / kSubRows));
            cover[x] = 0;
        }
        cover[maxX + 1] = 0;
        blend(y, minX, maxX + 1, direct.data());
        std::fill(direct.begin() + minX, direct.begin() + maxX + 2, 0.0f);
    }
}

struct Polyline {
    std::vector<Point> points;
    bool closed = false;
};

// The path as polylines, each curve cut into pieces no further than `tolerance` from it.
std::vector<Polyline> flatten(const SvgShape& s, double tolerance, std::size_t& budget) {
    std::vector<Polyline> out;
    std::size_t at = 0;
    Point current{0, 0};
    for (Verb v : s.verbs) {
        switch (v) {
        case Verb::Move:
            current = s.points[at++];
            out.push_back({{current}, false});
            break;
        case Verb::Line:
            current = s.points[at++];
            if (budget > 0) out.back().points.push_back(current), --budget;
            break;
        case Verb::Cubic: {
            const Point p0 = current, p1 = s.points[at], p2 = s.points[at + 1], p3 = s.points[at + 2];
            at += 3;
            const double ddx = std::max(std::fabs(p0.x - 2 * p1.x + p2.x), std::fabs(p1.x - 2 * p2.x + p3.x));
            const double ddy = std::max(std::fabs(p0.y - 2 * p1.y + p2.y), std::fabs(p1.y - 2 * p2.y + p3.y));
            const double dd = std::sqrt(ddx * ddx + ddy * ddy);
            double pieces = std::ceil(std::sqrt(0.75 * dd / tolerance));
            const int n = std::isfinite(pieces) ? static_cast<int>(std::clamp(pieces, 1.0, 256.0)) : 1;
            Polyline& line = out.back();
            for (int i = 1; i <= n && budget > 0; ++i, --budget) {
                const double t = static_cast<double>(i) / n, u = 1 - t;
                line.points.push_back({u * u * u * p0.x + 3 * u * u * t * p1.x + 3 * u * t * t * p2.x + t * t * t * p3.x,
                                       u * u * u * p0.y + 3 * u * u * t * p1.y + 3 * u * t * t * p2.y + t * t * t * p3.y});
            }
            current = p3;
            break;
        }
        case Verb::Close:
            if (!out.empty()) {
                out.back().closed = true;
                current = out.back().points.front();
                out.push_back({{current}, false});  // drawing goes on from where the subpath started
            }
            break;
        }
    }
    std::erase_if(out, [](const Polyline& l) { return l.points.size() < 2 && !l.closed; });
    return out;
}

// The polyline cut into the dashes of the pattern (open polylines).
std::vector<Polyline> dash(const std::vector<Polyline>& lines, const std::vector<double>& pattern, double offset) {
    std::vector<Polyline> out;
    double total = 0;
    for (double d : pattern) total += d;
    for (const Polyline& line : lines) {
        std::size_t k = 0;
        double left = pattern[0];
        double skip = std::fmod(offset, total);
        if (skip < 0) skip += total;
        while (skip > 0) {  // the offset moves the pattern's start along
            if (skip >= left) skip -= left, k = (k + 1) % pattern.size(), left = pattern[k];
            else left -= skip, skip = 0;
        }
        bool on = k % 2 == 0;
        if (on) out.push_back({{line.points[0]}, false});
        const std::size_t n = line.points.size() + (line.closed ? 1 : 0);
        for (std::size_t i = 1; i < n && out.size() < kMaxDashes; ++i) {
            Point a = line.points[i - 1];
            const Point b = line.points[i % line.points.size()];
            double length = std::hypot(b.x - a.x, b.y - a.y);
            while (length > left && out.size() < kMaxDashes) {
                const double t = left / length;
                a = {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
                length -= left;
                if (on) out.back().points.push_back(a);
                k = (k + 1) % pattern.size();
                left = pattern[k];
                on = !on;
                if (on) out.push_back({{a}, false});
            }
            left -= length;
            if (on) out.back().points.push_back(b);
        }
    }
    return out;
}


// Where a picture is drawn: `rows` rows of `width` pixels, `pitch` pixels apart.
struct Canvas {
    std::uint32_t* pixels;
    int pitch, width, rows;
};

// A gradient placed on one shape: the colour at each pixel.
struct PlacedGradient {
    const SvgGradient* g = nullptr;
    SvgMatrix toGradient;  // pixel -> gradient space, where t is found
    double cx = 0, cy = 0, r = 0;  // radial
    double gx = 0, gy = 0, gk = 0;  // linear: t = gx * u + gy * v + gk

    // A gradient given in shares of the shape's box (lo to hi) is placed on that box, its circles
    // kept round (their radius a share of the box's mean side, sqrt((w^2 + h^2) / 2)). False when
    // the shape's transform cannot be undone.
    bool place(const SvgGradient& gradient, const SvgMatrix& m, Point lo, Point hi) {
        g = &gradient;
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        double ox = 0, oy = 0, bw = 1, bh = 1;
        if (!g->userSpace) ox = lo.x, oy = lo.y, bw = hi.x - lo.x, bh = hi.y - lo.y;
        const double bd = g->userSpace ? 1 : std::sqrt((bw * bw + bh * bh) / 2);
        x1 = ox + g->x1 * bw, y1 = oy + g->y1 * bh, x2 = ox + g->x2 * bw, y2 = oy + g->y2 * bh;
        cx = ox + g->cx * bw, cy = oy + g->cy * bh, r = g->r * bd;
        if (!invert(multiply(m, g->transform), toGradient)) return false;
        if (!g->radial) {
            const double dx = x2 - x1, dy = y2 - y1, len2 = dx * dx + dy * dy;
            if (len2 > 0) gx = dx / len2, gy = dy / len2, gk = -(x1 * dx + y1 * dy) / len2;
        }
        return true;
    }
    // At q in gradient space.
    const Color& at(Point q) const {
        double t;
        if (g->radial) t = r > 0 ? std::sqrt((q.x - cx) * (q.x - cx) + (q.y - cy) * (q.y - cy)) / r : 1;
        else t = gx * q.x + gy * q.y + gk;
        return g->ramp[static_cast<std::size_t>(std::clamp(t, 0.0, 1.0) * 255 + 0.5)];
    }
};

// Fills what the edges enclose with the paint at `alpha` (a gradient placed on the shape's box lo
// to hi), over what the canvas holds, then empties the edges.
void paintEdges(Edges& edges, const Paint& p, float alpha, bool evenOdd, const SvgMatrix& m, Point lo, Point hi,
                const std::vector<SvgGradient>& gradients, const Canvas& canvas, Scratch& scratch) {
    PlacedGradient placed;
    const bool painted = p.kind != Paint::None && alpha > 0 &&
                         (p.kind != Paint::Gradient || placed.place(gradients[static_cast<std::size_t>(p.gradient)], m, lo, hi));
    if (!painted) {
        edges.list.clear();
        return;
    }
    const bool gradient = placed.g != nullptr;
    const SvgMatrix& toGradient = placed.toGradient;
    const Color c = p.color;
    // An opaque pixel fully inside is the paint itself (most of a large shape).
    auto packed = [](const Color& k) {
        return 0xff000000u | static_cast<std::uint32_t>(k.r * 255 + 0.5f) << 16 |
               static_cast<std::uint32_t>(k.g * 255 + 0.5f) << 8 | static_cast<std::uint32_t>(k.b * 255 + 0.5f);
    };
    const std::uint32_t solidPixel = packed(c);
    const float opaque = 1 - 0.5f / 255;
    fill(edges.list, evenOdd, canvas.width, canvas.rows, scratch, [&](int y, int x0, int x1, const float* coverage) {
        std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch;
        // Gradients are found at each pixel's corner, as SDL_image had them.
        Point q = gradient ? apply(toGradient, {static_cast<double>(x0), static_cast<double>(y)}) : Point{0, 0};
        for (int x = x0; x < x1; ++x, q.x += toGradient.a, q.y += toGradient.b) {
            const float cov = coverage[x];
            if (cov <= 0) continue;
            const Color src = gradient ? placed.at(q) : c;
            const float a = src.a * alpha * cov;
            if (a <= 0) continue;
            if (a >= opaque) {
                row[x] = gradient ? packed(src) : solidPixel;
                continue;
            }
            const std::uint32_t d = row[x];
            const float keep = 1 - a;
            auto channel = [&](float v, int shift) {
                return static_cast<std::uint32_t>(v * a * 255 + static_cast<float>(d >> shift & 255) * keep + 0.5f);
            };
            row[x] = std::min(channel(1, 24), 255u) << 24 | std::min(channel(src.r, 16), 255u) << 16 |
                     std::min(channel(src.g, 8), 255u) << 8 | std::min(channel(src.b, 0), 255u);
        }
    });
    edges.list.clear();
}

// The outline of a shape's stroke, as polygons of edges: along one side of a line, round the end,
// back along the other side and round the start (a closed line: once round each side). Inside a
// turn the outline goes by way of the corner itself, so that non-zero filling covers it all.
class StrokeOutline {
public:
    StrokeOutline(const SvgShape& s, const SvgMatrix& m, double scale, Edges& edges, Scratch& scratch)
        : s_(s), m_(m), hw_(s.strokeWidth / 2), scale_(scale), edges_(edges), pts_(scratch.pts),
          outline_(scratch.outline), piece_(scratch.piece) {
        const double deviceRadius = hw_ * scale;
        arcStep_ = 2 * std::acos(std::clamp(1 - kTolerance / std::max(deviceRadius, kTolerance), -1.0, 1.0));  // radians
        outline_.clear();
    }

    // One line of the stroke (a dash, or a whole subpath).
    void add(const Polyline& l) {
        pts_.clear();
        const double tiny = 1e-6 / scale_;
        for (const Point& p : l.points)
            if (pts_.empty() || std::fabs(p.x - pts_.back().x) > tiny || std::fabs(p.y - pts_.back().y) > tiny) pts_.push_back(p);
        bool closed = l.closed;
        if (closed && pts_.size() > 1 && std::fabs(pts_.front().x - pts_.back().x) <= tiny && std::fabs(pts_.front().y - pts_.back().y) <= tiny)
            pts_.pop_back();
        if (pts_.size() < 3) closed = false;
        if (pts_.size() == 1) {  // a dot: only its caps show
            const Point p = pts_[0];
            if (s_.cap == SvgShape::Round) {
                outline_.push_back({p.x + hw_, p.y});
                arc(p, {hw_, 0}, 2 * kPi);
            } else if (s_.cap == SvgShape::Square) {
                outline_ = {{p.x - hw_, p.y - hw_}, {p.x + hw_, p.y - hw_}, {p.x + hw_, p.y + hw_}, {p.x - hw_, p.y + hw_}};
            }
            emit();
            return;
        }
        if (closed) {
            side(pts_, true);
            emit();
            std::reverse(pts_.begin(), pts_.end());
            side(pts_, true);
            emit();
            return;
        }
        const Point endNormal = side(pts_, false);
        cap(pts_.back(), endNormal);
        std::reverse(pts_.begin(), pts_.end());
        const Point startNormal = side(pts_, false);
        cap(pts_.back(), startNormal);
        emit();
    }

private:
    static double cross(Point u, Point v) { return u.x * v.y - u.y * v.x; }
    static double dot(Point u, Point v) { return u.x * v.x + u.y * v.y; }

    // Points on the circle round c from c + from to c + to, turning by `turn` radians.
    void arc(Point c, Point from, double turn) {
        const int steps = std::clamp(static_cast<int>(std::ceil(std::fabs(turn) / std::max(arcStep_, 1e-3))), 1, 256);
        const double a = turn / steps, ca = std::cos(a), sa = std::sin(a);
        Point v = from;
        for (int i = 1; i < steps; ++i) {
            v = {v.x * ca - v.y * sa, v.x * sa + v.y * ca};
            outline_.push_back({c.x + v.x, c.y + v.y});
        }
    }

    // One side of the line through q[0..n), offset by the normals (to the left of the way it goes).
    // Returns the last normal.
    Point side(const std::vector<Point>& q, bool closed) {
        const std::size_t n = q.size(), segments = closed ? n : n - 1;
        auto normal = [&](std::size_t i) {
            const Point a = q[i], b = q[(i + 1) % n];
            const double len = std::hypot(b.x - a.x, b.y - a.y);
            return Point{-(b.y - a.y) / len * hw_, (b.x - a.x) / len * hw_};
        };
        Point previous = normal(closed ? segments - 1 : 0);
        for (std::size_t i = 0; i < segments; ++i) {
            const Point p = q[i], nn = normal(i);
            if (closed || i > 0) corner(p, previous, nn);
            outline_.push_back({p.x + nn.x, p.y + nn.y});
            const Point b = q[(i + 1) % n];
            if (!closed && i + 1 == segments) outline_.push_back({b.x + nn.x, b.y + nn.y});
            previous = nn;
        }
        return previous;
    }

    // The corner at p between the segments with normals `previous` and `nn`.
    void corner(Point p, Point previous, Point nn) {
        const double turn = std::atan2(cross(previous, nn), dot(previous, nn));
        // The normals point to the right of the way the line goes (y runs down): a left turn puts
        // this side on the outside of the corner.
        const bool outside = turn < 0;
        outline_.push_back({p.x + previous.x, p.y + previous.y});
        if (!outside) {
            outline_.push_back(p);
        } else if (s_.join == SvgShape::RoundJoin) {
            arc(p, previous, turn);
        } else if (s_.join == SvgShape::Miter && std::cos(turn / 2) * s_.miterLimit >= 1) {
            const Point sum{previous.x + nn.x, previous.y + nn.y};
            const double k = 2 * hw_ * hw_ / dot(sum, sum);
            outline_.push_back({p.x + sum.x * k, p.y + sum.y * k});
        }
    }

    void cap(Point end, Point offset) {  // round the end, from end + offset to end - offset
        if (s_.cap == SvgShape::Round) {
            arc(end, offset, -kPi);
        } else if (s_.cap == SvgShape::Square) {
            const Point d{offset.y, -offset.x};  // onwards, past the end
            outline_.push_back({end.x + offset.x + d.x, end.y + offset.y + d.y});
            outline_.push_back({end.x - offset.x + d.x, end.y - offset.y + d.y});
        }
    }

    void emit() {
        piece_.clear();
        for (const Point& p : outline_) piece_.push_back(apply(m_, p));
        edges_.polygon(piece_.data(), piece_.size(), false);
        outline_.clear();
    }

    const SvgShape& s_;
    const SvgMatrix& m_;
    const double hw_, scale_;
    double arcStep_;
    Edges& edges_;
    std::vector<Point>& pts_;
    std::vector<Point>& outline_;
    std::vector<Point>& piece_;
};

// The pixels from premultiplied to straight alpha, as they are handed on.
void straighten(const Canvas& canvas) {
    for (int y = 0; y < canvas.rows; ++y) {
        std::uint32_t* row = canvas.pixels + static_cast<std::ptrdiff_t>(y) * canvas.pitch;
        for (int x = 0; x < canvas.width; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 0 || a == 255) continue;
            auto channel = [&](int shift) { return std::min(255u, ((p >> shift & 255) * 255 + a / 2) / a); };
            row[x] = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
        }
    }
}

}  // namespace

void SvgArt::draw(const SvgMatrix& view, std::uint32_t* pixels, int pitch, int width, int rows) const {
    if (width <= 0 || rows <= 0) return;
    const Canvas canvas{pixels, pitch, width, rows};
    double work = 0;
    std::size_t pointBudget = std::size_t{1} << 20;
    Edges edges{{}, rows, work};
    Scratch scratch;
    for (const SvgShape& s : shapes_) {
        if (work > kMaxEdgeLines) break;
        const SvgMatrix m = multiply(view, s.transform);
        const double scale = std::sqrt(std::max(m.a * m.a + m.b * m.b, m.c * m.c + m.d * m.d));
        if (!(scale > 1e-9) || !std::isfinite(scale)) continue;
        const std::vector<Polyline> lines = flatten(s, kTolerance / scale, pointBudget);
        if (lines.empty()) continue;
        // The box of the shape's own outline, for gradients that follow it.
        Point lo{1e300, 1e300}, hi{-1e300, -1e300};
        for (const Polyline& l : lines)
            for (const Point& p : l.points)
                lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)}, hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};

        if (s.fill.kind != Paint::None) {
            for (const Polyline& l : lines) {
                scratch.piece.clear();
                for (const Point& p : l.points) scratch.piece.push_back(apply(m, p));
                edges.polygon(scratch.piece.data(), scratch.piece.size(), false);
            }
            paintEdges(edges, s.fill, s.fillAlpha, s.evenOdd, m, lo, hi, gradients_, canvas, scratch);
        }
        if (s.stroke.kind == Paint::None) continue;
        const std::vector<Polyline> strokes = s.dashes.empty() ? lines : dash(lines, s.dashes, s.dashOffset);
        StrokeOutline outline(s, m, scale, edges, scratch);
        for (const Polyline& l : strokes) {
            if (work > kMaxEdgeLines) break;
            outline.add(l);
        }
        paintEdges(edges, s.stroke, s.strokeAlpha, false, m, lo, hi, gradients_, canvas, scratch);
    }
    straighten(canvas);
}

}  // namespace engine::backends
