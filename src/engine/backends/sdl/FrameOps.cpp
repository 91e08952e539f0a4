// A frame's draw operations and how one frame compares with the last (see FrameOps.h).
#include "FrameOps.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace engine::backends::sdl {

FrameView FrameView::of(const DrawList& frame, int outputWidth, int outputHeight, int referenceWidth,
                        int referenceHeight) {
    const int refWidth = frame.screenWidth > 0 ? frame.screenWidth : referenceWidth;
    const int refHeight = frame.screenHeight > 0 ? frame.screenHeight : referenceHeight;
    FrameView view;
    view.outputWidth = outputWidth;
    view.outputHeight = outputHeight;
    view.box = Letterbox::fit(outputWidth, outputHeight, refWidth, refHeight);
    view.layout = {view.box.offsetX, view.box.offsetY, view.box.width, view.box.height};
    view.referenceUnit = frame.orthographicSize > 0 ? static_cast<float>(refHeight) / (2 * frame.orthographicSize)
                                                    : static_cast<float>(refHeight) / 10.0f;
    view.unitPixels = view.referenceUnit * view.box.scale;
    view.camera = frame.cameraPosition;
    view.halfWidth = static_cast<float>(refWidth) * 0.5f;
    view.halfHeight = static_cast<float>(refHeight) * 0.5f;
    return view;
}

SDL_FPoint FrameView::toOutput(const Vec2& world) const {
    float x = halfWidth + (world.x - camera.x) * referenceUnit;
    float y = halfHeight - (world.y - camera.y) * referenceUnit;  // world y is up, pixels go down
    return {box.toOutputX(x), box.toOutputY(y)};
}

bool sameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool DrawOp::operator==(const DrawOp& o) const {
    return serial == o.serial && sameRect(dst, o.dst) && angle == o.angle && flip == o.flip &&
           pivoted == o.pivoted && pivot.x == o.pivot.x && pivot.y == o.pivot.y &&
           std::memcmp(&color, &o.color, sizeof color) == 0;
}

SDL_Rect DrawOp::bounds() const {
    float x0 = dst.x, y0 = dst.y, x1 = dst.x + dst.w, y1 = dst.y + dst.h;
    if (angle != 0) {
        // The turned rectangle's corners, about the pivot (or the centre).
        float px = pivoted ? dst.x + pivot.x : dst.x + dst.w * 0.5f;
        float py = pivoted ? dst.y + pivot.y : dst.y + dst.h * 0.5f;
        float a = angle * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        float xs[4] = {dst.x, dst.x + dst.w, dst.x, dst.x + dst.w};
        float ys[4] = {dst.y, dst.y, dst.y + dst.h, dst.y + dst.h};
        x0 = y0 = 1e30f;
        x1 = y1 = -1e30f;
        for (int i = 0; i < 4; ++i) {
            float x = px + (xs[i] - px) * c - (ys[i] - py) * s;
            float y = py + (xs[i] - px) * s + (ys[i] - py) * c;
            x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
        }
    }
    // A pixel of margin for filtering at the edges.
    int left = static_cast<int>(std::floor(x0)) - 1, top = static_cast<int>(std::floor(y0)) - 1;
    int right = static_cast<int>(std::ceil(x1)) + 1, bottom = static_cast<int>(std::ceil(y1)) + 1;
    return {left, top, right - left, bottom - top};
}

bool sameList(const DrawList& a, const DrawList& b) {
    auto sameItem = [](const DrawItem& x, const DrawItem& y) {
        return x.kind == y.kind && x.center == y.center && x.size == y.size && x.rotation == y.rotation &&
               x.color == y.color && x.align == y.align && x.bold == y.bold && x.sprite == y.sprite && x.text == y.text;
    };
    auto sameOverlay = [](const OverlayItem& x, const OverlayItem& y) {
        return x.x == y.x && x.y == y.y && x.w == y.w && x.h == y.h && x.color == y.color && x.depth == y.depth &&
               x.sprite == y.sprite;
    };
    return a.cameraPosition == b.cameraPosition && a.orthographicSize == b.orthographicSize &&
           a.screenWidth == b.screenWidth && a.screenHeight == b.screenHeight && a.clearColor == b.clearColor &&
           a.caption == b.caption && std::equal(a.items.begin(), a.items.end(), b.items.begin(), b.items.end(), sameItem) &&
           std::equal(a.overlay.begin(), a.overlay.end(), b.overlay.begin(), b.overlay.end(), sameOverlay);
}

namespace {

// The boxes of the ops that have no partner in the other list. Ops that are in both frames, in
// the same order, show the same pixels: each op of this frame is matched with the first equal one
// of the last frame after the previous match.
std::vector<SDL_Rect> unmatched(const std::vector<DrawOp>& shown, const std::vector<DrawOp>& ops) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> shownByKey;  // (serial, index), sorted
    shownByKey.reserve(shown.size());
    for (std::uint32_t i = 0; i < shown.size(); ++i) shownByKey.emplace_back(shown[i].serial, i);
    std::sort(shownByKey.begin(), shownByKey.end());
    std::vector<bool> shownMatched(shown.size(), false);
    std::vector<SDL_Rect> changed;
    std::int64_t last = -1;
    for (const DrawOp& op : ops) {
        auto it = std::lower_bound(shownByKey.begin(), shownByKey.end(),
                                   std::pair<std::uint64_t, std::uint32_t>(op.serial, static_cast<std::uint32_t>(last + 1)));
        bool matched = false;
        for (; it != shownByKey.end() && it->first == op.serial; ++it)
            if (shown[it->second] == op) {
                matched = true;
                last = it->second;
                shownMatched[it->second] = true;
                break;
            }
        if (!matched) changed.push_back(op.bounds());
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        if (!shownMatched[i]) changed.push_back(shown[i].bounds());
    return changed;
}

// Tiles touched by a change, then runs of tiles along each row, then equal runs of rows stacked:
// rectangles in tiles.
std::vector<SDL_Rect> tileRuns(const std::vector<SDL_Rect>& changed, const SDL_Rect& L) {
    const int cols = (L.w + kChangeTile - 1) / kChangeTile, rows = (L.h + kChangeTile - 1) / kChangeTile;
    std::vector<std::uint8_t> dirty(static_cast<std::size_t>(cols) * rows, 0);
    for (const SDL_Rect& c : changed) {
        int x0 = std::max(0, (c.x - L.x) / kChangeTile), y0 = std::max(0, (c.y - L.y) / kChangeTile);
        int x1 = std::min(cols - 1, (c.x + c.w - 1 - L.x) / kChangeTile);
        int y1 = std::min(rows - 1, (c.y + c.h - 1 - L.y) / kChangeTile);
        if (c.x + c.w <= L.x || c.y + c.h <= L.y || c.x >= L.x + L.w || c.y >= L.y + L.h) continue;
        for (int y = y0; y <= y1; ++y) std::fill_n(dirty.begin() + y * cols + x0, x1 - x0 + 1, 1);
    }
    std::vector<SDL_Rect> areas;
    std::vector<SDL_Rect> open;  // runs of the previous row, still growing downwards
    for (int y = 0; y <= rows; ++y) {
        std::vector<SDL_Rect> runs;
        for (int x = 0; y < rows && x < cols;) {
            if (!dirty[y * cols + x]) {
                ++x;
                continue;
            }
            int start = x;
            while (x < cols && dirty[y * cols + x]) ++x;
            runs.push_back({start, y, x - start, 1});
        }
        std::vector<SDL_Rect> next;
        for (SDL_Rect& run : runs) {
            auto same = std::find_if(open.begin(), open.end(), [&](const SDL_Rect& o) { return o.x == run.x && o.w == run.w; });
            if (same != open.end()) {
                ++same->h;
                next.push_back(*same);
                open.erase(same);
            } else {
                next.push_back(run);
            }
        }
        for (const SDL_Rect& done : open) areas.push_back(done);
        open = std::move(next);
    }
    return areas;
}

}  // namespace

std::vector<SDL_Rect> changedAreas(const std::vector<DrawOp>& shown, const std::vector<DrawOp>& ops,
                                   const SDL_Rect& layout) {
    const std::vector<SDL_Rect> changed = unmatched(shown, ops);
    if (changed.empty()) return {};
    std::vector<SDL_Rect> areas = tileRuns(changed, layout);
    for (SDL_Rect& a : areas) {
        a = {layout.x + a.x * kChangeTile, layout.y + a.y * kChangeTile, a.w * kChangeTile, a.h * kChangeTile};
        SDL_IntersectRect(&a, &layout, &a);
    }
    // Every part is one more pass over the ops that reach it: two parts become one where that
    // adds little area (about a tile row's worth). Parts that a merge left overlapping are merged
    // too: the parts are painted side by side, and no pixel may be in two of them.
    auto area = [](const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; };
    for (bool merged = true; merged && areas.size() > 1;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                SDL_Rect both;
                SDL_UnionRect(&areas[i], &areas[j], &both);
                if (area(both) <= (area(areas[i]) + area(areas[j])) * 5 / 4 + 8 * kChangeTile * kChangeTile ||
                    SDL_HasIntersection(&areas[i], &areas[j])) {
                    areas[i] = both;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
    return areas;
}

}  // namespace engine::backends::sdl
