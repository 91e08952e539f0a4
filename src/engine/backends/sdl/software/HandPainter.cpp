// Painting a frame by hand, in strips on the painter threads when it is large (see HandPainter.h).
#include "HandPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "../SdlTarget.h"
#include "PixelRows.h"

namespace engine::backends::sdl {
namespace {

// Frames that blend at least this many pixels are painted in strips on several threads, and new
// copies of at least this many pixels in all are made on several.
constexpr long long kWorkForStrips = 250000;
constexpr long long kWorkForPainters = 40000;
// New copies are made in bands of about this many pixels.
constexpr long long kCopyBand = 12000;

// The pixels SDL's software renderer fills for a rectangle: corner and size each cut to whole
// pixels, at least one wide and high.
SDL_Rect filledPixels(const SDL_FRect& dst) {
    return {static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(static_cast<int>(dst.w), 1),
            std::max(static_cast<int>(dst.h), 1)};
}

bool wantsCopy(const DrawOp& op) { return op.pixels && !HandPainter::blendsByHand(op); }

}  // namespace

bool HandPainter::blendsByHand(const DrawOp& op) {
    return op.pixels && op.angle == 0 && op.flip == 0 && op.dst.w == static_cast<float>(op.textureWidth) &&
           op.dst.h == static_cast<float>(op.textureHeight) && op.dst.x == std::floor(op.dst.x) &&
           op.dst.y == std::floor(op.dst.y);
}

void HandPainter::blend(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op) {
    // A copy of straight-alpha ARGB onto the window's XRGB pixels, with the tint.
    SDL_Rect dst{static_cast<int>(op.dst.x), static_cast<int>(op.dst.y), op.textureWidth, op.textureHeight}, part;
    if (!SDL_IntersectRect(&dst, &clip, &part)) return;
    const bool white = op.color.r == 255 && op.color.g == 255 && op.color.b == 255;
    const bool plain = white && op.color.a == 255;
    auto span = [&](int y, int from, int to, bool solid) {  // pixels [from, to) of screen row y
        const Uint32* in = op.pixels + static_cast<std::ptrdiff_t>(y - dst.y) * op.pitch + (from - dst.x);
        auto* out = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + from;
        if (plain && solid) std::memcpy(out, in, static_cast<std::size_t>(to - from) * 4);
        else if (plain) blendRowPlain(in, out, to - from);
        else if (white) blendRowFaded(in, out, to - from, op.color.a);
        else blendRow(in, out, to - from, op.color.a, op.color.r, op.color.g, op.color.b);
    };
    for (int y = part.y; y < part.y + part.h; ++y) {
        if (!op.runs || op.runs->empty()) {
            span(y, part.x, part.x + part.w, false);
            continue;
        }
        const std::uint32_t row = static_cast<std::uint32_t>(y - dst.y);
        for (std::uint32_t i = op.runs->rowStart[row]; i < op.runs->rowStart[row + 1]; ++i) {
            const PixelRuns::Run& run = op.runs->runs[i];
            const int from = std::max(part.x, dst.x + run.from), to = std::min(part.x + part.w, dst.x + run.to);
            if (from < to) span(y, from, to, run.solid);
        }
    }
}

void HandPainter::blendTransformed(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op) {
    SDL_Rect box = op.bounds(), part;
    if (!SDL_IntersectRect(&box, &clip, &part)) return;
    eachRow(op.dst, op.turnedAbout(), op.angle, op.flip, op.textureWidth, op.textureHeight, part,
            [&](int y, int x, int count, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv) {
                auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + x;
                sampleOverRow(op.pixels, op.pitch, op.textureWidth, op.textureHeight, to, count, u, v, du, dv,
                              op.color.a, op.color.r, op.color.g, op.color.b);
            });
}

bool HandPainter::hides(const DrawOp& op, const SDL_Rect& r, int& from, int& to) {
    if (op.color.a != 255 || r.w <= 0 || r.h <= 0) return false;
    from = r.x, to = r.x + r.w;
    if (!op.pixels) {
        if (op.angle != 0) return false;
        const SDL_Rect filled = filledPixels(op.dst);
        if (filled.y > r.y || filled.y + filled.h < r.y + r.h) return false;
        from = std::max(from, filled.x), to = std::min(to, filled.x + filled.w);
    } else {
        if (!blendsByHand(op) || !op.runs || op.runs->empty() || op.color.r != 255 || op.color.g != 255 ||
            op.color.b != 255)
            return false;
        const int x = static_cast<int>(op.dst.x), y = static_cast<int>(op.dst.y);
        if (r.y < y || r.y + r.h > y + op.textureHeight || r.x + r.w <= x || r.x >= x + op.textureWidth) return false;
        for (int row = r.y - y; row < r.y - y + r.h && from < to; ++row) {
            // The widest solid run of the row within the columns still covered.
            int best = 0, bestFrom = 0, bestTo = 0;
            const auto start = op.runs->rowStart[static_cast<std::size_t>(row)], end = op.runs->rowStart[static_cast<std::size_t>(row) + 1];
            for (std::uint32_t i = start; i < end; ++i) {
                const PixelRuns::Run& run = op.runs->runs[i];
                const int a = std::max(from, x + run.from), b = std::min(to, x + run.to);
                if (run.solid && b - a > best) best = b - a, bestFrom = a, bestTo = b;
            }
            from = bestFrom, to = bestTo;
        }
    }
    return (to - from) * 4 >= r.w * 3;
}

Painters& HandPainter::painters() {
    if (!painters_) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        painters_ = std::make_unique<Painters>(std::clamp(cores - 1, 0, 5));
    }
    return *painters_;
}

void HandPainter::blendOne(SDL_Surface* screen, const SDL_Rect& clip, const DrawOp& op, const FrameView& view,
                           std::uint64_t frame) {
    const std::size_t outputPixels = static_cast<std::size_t>(view.outputWidth) * view.outputHeight;
    if (blendsByHand(op)) blend(screen, clip, op);
    else if (std::optional<DrawOp> copy = copies_.copyOf(op, frame, outputPixels)) blend(screen, clip, *copy);
    else blendTransformed(screen, clip, op);
}

bool HandPainter::stepsFor(const std::vector<DrawOp>& ops, const SDL_Rect* clips, int clipCount,
                           std::vector<Step>& steps, long long& work) {
    steps.reserve(ops.size());
    for (const DrawOp& op : ops) {
        const SDL_Rect box = op.bounds();
        long long reach = 0;
        for (int i = 0; i < clipCount; ++i) {
            SDL_Rect part;
            if (SDL_IntersectRect(&box, &clips[i], &part)) reach += static_cast<long long>(part.w) * part.h;
        }
        if (reach == 0) continue;
        if (!op.pixels && (op.texture || op.angle != 0)) return false;  // SDL must draw it
        steps.push_back({&op, std::nullopt});
        work += reach;
    }
    return true;
}

std::vector<HandPainter::Band> HandPainter::prepareCopies(std::vector<Step>& steps, const FrameView& view,
                                                          std::uint64_t frame,
                                                          std::vector<CopyCache::PendingCopy>& fresh) {
    // The copies this frame draws again are kept; the memory of the others (the last stage of a
    // growing explosion) is then free for this frame's new ones.
    for (const Step& step : steps)
        if (wantsCopy(*step.op)) copies_.keepFor(*step.op, frame);
    copies_.dropOld(frame, 0, false);
    const std::size_t outputPixels = static_cast<std::size_t>(view.outputWidth) * view.outputHeight;
    for (Step& step : steps)
        if (wantsCopy(*step.op)) step.copy = copies_.copyOf(*step.op, frame, outputPixels, &fresh);
    // New copies first, side by side when there is much to make (growing explosions, turning
    // jewels): each task writes its own copy only, and all are made before a strip blends any.
    long long freshWork = 0;
    for (const CopyCache::PendingCopy& p : fresh) freshWork += static_cast<long long>(p.copy->box.w) * p.copy->box.h;
    std::vector<Band> bands;
    if (freshWork <= kWorkForPainters) {
        for (const CopyCache::PendingCopy& p : fresh) CopyCache::fillCopy(p);
        return bands;
    }
    // In bands of rows, the largest first, so that one large copy (an explosion) does not keep the
    // others waiting.
    for (const CopyCache::PendingCopy& p : fresh) {
        const int h = p.copy->box.h, rows = std::max(1, static_cast<int>(kCopyBand / std::max(1, p.copy->box.w)));
        for (int from = 0; from < h; from += rows)
            bands.push_back({&p, from, std::min(h, from + rows), static_cast<long long>(p.copy->box.w) * std::min(rows, h - from)});
    }
    std::stable_sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.work > b.work; });
    return bands;
}

void HandPainter::drawStep(SDL_Surface* screen, const Step& step, const SDL_Rect& part) {
    const DrawOp& op = *step.op;
    if (!op.pixels) {
        SDL_Rect r = filledPixels(op.dst);
        if (SDL_IntersectRect(&r, &part, &r)) blendRect(screen, r, op.color);
    } else if (blendsByHand(op)) {
        blend(screen, part, op);
    } else if (step.copy) {
        blend(screen, part, *step.copy);
    } else {
        blendTransformed(screen, part, op);
    }
}

void HandPainter::paintStrip(const Painting& painting, const SDL_Rect& rows, const SDL_Rect& clip) {
    SDL_Surface* screen = painting.screen;
    const std::vector<Step>& steps = painting.steps;
    if (painting.whole) setRect(screen, rows, painting.bars);
    SDL_Rect inside;
    if (!SDL_IntersectRect(&rows, &clip, &inside)) return;
    // Under the last sprite that hides most of the strip's width in every row (the backdrop), only
    // the columns beside it are drawn.
    std::size_t first = steps.size();
    int from = 0, to = 0;
    while (first > 0 && !hides(*steps[first - 1].op, inside, from, to)) --first;
    if (first == 0) {
        setRect(screen, inside, painting.background);
    } else {
        --first;
        const SDL_Rect beside[2] = {{inside.x, inside.y, from - inside.x, inside.h},
                                    {to, inside.y, inside.x + inside.w - to, inside.h}};
        for (const SDL_Rect& part : beside) {
            if (part.w <= 0) continue;
            setRect(screen, part, painting.background);
            for (std::size_t i = 0; i < first; ++i) drawStep(screen, steps[i], part);
        }
    }
    for (std::size_t i = first; i < steps.size(); ++i) drawStep(screen, steps[i], inside);
}

void HandPainter::runAll(const std::vector<Band>& bands, const std::vector<Strip>& strips, const Painting& painting,
                         long long work) {
    auto makeBand = [&](int i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        CopyCache::fillCopy(*b.copy, b.from, b.to);
    };
    auto paintOne = [&](int i) {
        const Strip& s = strips[static_cast<std::size_t>(i)];
        paintStrip(painting, s.rows, *s.clip);
    };
    const int bandCount = static_cast<int>(bands.size()), stripCount = static_cast<int>(strips.size());
    if (stripCount == 1 || work <= kWorkForStrips) {
        if (bandCount > 0) painters().run(bandCount, makeBand);
        for (int i = 0; i < stripCount; ++i) paintOne(i);
    } else if (bandCount == 0) {
        painters().run(stripCount, paintOne);
    } else {
        // Copies and strips in one go, so that the painters are woken once: the bands are taken
        // first, and a strip is begun once the last of them is made (whoever takes one waits for
        // the few bands still being made, a fraction of a strip's time).
        std::atomic<int> bandsLeft{bandCount};
        painters().run(bandCount + stripCount, [&](int i) {
            if (i < bandCount) {
                makeBand(i);
                bandsLeft.fetch_sub(1, std::memory_order_release);
                return;
            }
            while (bandsLeft.load(std::memory_order_acquire) > 0) std::this_thread::yield();
            paintOne(i - bandCount);
        });
    }
}

bool HandPainter::paint(SDL_Surface* screen, const Color& clear, const FrameView& view, const std::vector<DrawOp>& ops,
                        const SDL_Rect* areas, int areaCount, std::uint64_t frame, long long& pixelsDrawn) {
    // Every op must be one the program can draw itself: then the frame is painted without SDL, in
    // strips side by side when it is large (the strips of all the parts that changed at once).
    const bool whole = areaCount == 0;
    const SDL_Rect* clips = whole ? &view.layout : areas;
    const int clipCount = whole ? 1 : areaCount;
    std::vector<Step> steps;
    long long work = 0;
    if (!stepsFor(ops, clips, clipCount, steps, work)) return false;
    std::vector<CopyCache::PendingCopy> fresh;  // copies new in this frame, their pixels made below
    const std::vector<Band> bands = prepareCopies(steps, view, frame, fresh);
    const Painting painting{
        screen, steps, whole, SDL_MapRGBA(screen->format, channel(clear.r), channel(clear.g), channel(clear.b), channel(clear.a)),
        SDL_MapRGBA(screen->format, channel(clear.r * 0.4f), channel(clear.g * 0.4f), channel(clear.b * 0.4f), 255)};
    // Strips of at least 32 rows, two for each painter and the game thread (whichever is free takes
    // the next, so that the busy rows of an explosion do not hold up the rest), for frames with much
    // to draw.
    const SDL_Rect output{0, 0, view.outputWidth, view.outputHeight};
    std::vector<Strip> strips;
    for (int i = 0; i < clipCount; ++i) {
        const SDL_Rect& region = whole ? output : areas[i];
        int count = 1;
        if (work > kWorkForStrips) count = std::clamp(region.h / 32, 1, 2 * (painters().count() + 1));
        for (int k = 0; k < count; ++k) {
            const int top = region.y + region.h * k / count, bottom = region.y + region.h * (k + 1) / count;
            strips.push_back({{region.x, top, region.w, bottom - top}, &clips[i]});
        }
        pixelsDrawn += static_cast<long long>(region.w) * region.h;
    }
    runAll(bands, strips, painting, work);
    return true;
}

}  // namespace engine::backends::sdl
