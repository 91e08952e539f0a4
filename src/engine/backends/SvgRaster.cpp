// The sprite art drawn by coverage: flattened outlines, strokes as their outlines, each filled
// row by row with the exact share of every pixel it covers (see SvgArt.h).
#include <algorithm>
#include <cmath>
#include <vector>

#include "SvgArt.h"
#include "SvgShapes.h"

namespace engine::backends {

namespace {

using namespace svg;

constexpr int kSubRows = 8;          // sample lines across every pixel row
constexpr double kTolerance = 0.15;  // how far (in pixels) a flattened curve may stray from the curve
// Drawing work is bounded whatever the file says: once the sample lines crossed by edges reach
// this many, the shapes still to come are left out.
constexpr double kMaxEdgeLines = 5e7;
constexpr std::size_t kMaxDashes = 1 << 16;

}  // namespace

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
