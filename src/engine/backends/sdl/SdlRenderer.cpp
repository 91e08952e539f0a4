#include "SdlRenderer.h"

#include "ArtLibraries.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace engine::backends::sdl {
namespace {

// Rasters and texts not drawn for this many frames are freed (checked once a second or so).
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kEvictEvery = 60;
// Changed parts of a software window are found on a grid of tiles this many pixels wide.
constexpr int kTile = 16;
// Frames that blend at least this many pixels are painted in strips on several threads, and new
// copies of at least this many pixels in all are made on several.
constexpr long long kWorkForStrips = 250000;
constexpr long long kWorkForPainters = 40000;
// New copies are made in bands of about this many pixels.
constexpr long long kCopyBand = 12000;

bool sameRect(const SDL_FRect& a, const SDL_FRect& b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

bool overlaps(const SDL_Rect& a, const SDL_Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SdlRenderer::SdlRenderer(std::shared_ptr<Target> target, RenderConfig config)
    : target_(std::move(target)),
      config_(std::move(config)),
      sprites_(target_->renderer, config_.sprites),
      texts_(target_->renderer, config_.fontPath) {
#ifdef __GLIBC__
    // Rasters and copies of 128 KB and more are mapped on their own, so that freeing one gives its
    // memory back at once (by default the heap grows its limit after such a free and keeps them).
    static const bool tuned = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
    (void)tuned;
#endif
}

SdlRenderer::~SdlRenderer() = default;

SDL_FPoint SdlRenderer::View::toOutput(const Vec2& world) const {
    float x = halfWidth + (world.x - camera.x) * referenceUnit;
    float y = halfHeight - (world.y - camera.y) * referenceUnit;  // world y is up, pixels go down
    return {box.toOutputX(x), box.toOutputY(y)};
}

bool SdlRenderer::Op::operator==(const Op& o) const {
    return serial == o.serial && sameRect(dst, o.dst) && angle == o.angle && flip == o.flip &&
           pivoted == o.pivoted && pivot.x == o.pivot.x && pivot.y == o.pivot.y &&
           std::memcmp(&color, &o.color, sizeof color) == 0;
}

SDL_Rect SdlRenderer::Op::bounds() const {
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

SdlRenderer::View SdlRenderer::viewOf(const DrawList& frame) const {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(target_->renderer, &outputWidth, &outputHeight);
    int refWidth = frame.screenWidth > 0 ? frame.screenWidth : config_.referenceWidth;
    int refHeight = frame.screenHeight > 0 ? frame.screenHeight : config_.referenceHeight;
    target_->referenceWidth = refWidth;
    target_->referenceHeight = refHeight;

    View view;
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

// ---------------------------------------------------------------- what a frame shows

void SdlRenderer::collect(const DrawList& frame, const View& view, std::vector<Op>& ops) {
    // The overlay first: a flat rectangle over the whole output at full opacity (a fade at its
    // darkest) hides everything drawn before it, and the frame then waits for none of their rasters.
    std::vector<Op> front;
    for (const OverlayItem& item : frame.overlay) addOverlay(item, view, front);
    if (waiting_) return;  // gathered again once the overlay's own rasters are made
    auto hidesAll = [&view](const Op& op) { return !op.texture && op.color.a == 255 && view.coversOutput(op.dst); };
    auto cover = std::find_if(front.rbegin(), front.rend(), hidesAll);
    if (cover == front.rend()) {
        for (const DrawItem& item : frame.items) {
            if (item.kind == DrawItem::Kind::Sprite) addSprite(item, view, ops);
            else addText(item, view, ops);
        }
        ops.insert(ops.end(), front.begin(), front.end());
    } else {
        // The hidden sprites' rasters are still asked for, so that they are being made while the
        // overlay is there; nothing waits for them.
        const bool stoodIn = standIn_;
        std::vector<Op> hidden;
        for (const DrawItem& item : frame.items)
            if (item.kind == DrawItem::Kind::Sprite) addSprite(item, view, hidden);
        waiting_ = false;
        standIn_ = stoodIn;
        ops.insert(ops.end(), std::prev(cover.base()), front.end());
    }
    if (!frame.caption.empty()) addCaption(frame.caption, view, ops);
}

void SdlRenderer::addSprite(const DrawItem& item, const View& view, std::vector<Op>& ops) {
    float width = std::fabs(item.size.x) * view.unitPixels;
    float height = std::fabs(item.size.y) * view.unitPixels;
    if (!(width >= 0.5f && height >= 0.5f) || !(item.color.a > 0)) return;
    SDL_FPoint centre = view.toOutput(item.center);
    float reach = 0.5f * std::hypot(width, height);
    const SDL_Rect& clip = view.layout;
    if (centre.x + reach < clip.x || centre.x - reach > clip.x + clip.w || centre.y + reach < clip.y ||
        centre.y - reach > clip.y + clip.h)
        return;  // entirely outside the layout

    Op op;
    op.flip = (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    op.angle = -item.rotation;  // world rotation is counter-clockwise with y up; SDL turns clockwise, y down
    op.color = {channel(item.color.r), channel(item.color.g), channel(item.color.b), channel(item.color.a)};
    if (solidFill(item.sprite, op)) {
        op.dst = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
        if (target_->softwareDrawing && op.angle == 0)
            op.dst = {std::round(op.dst.x), std::round(op.dst.y), std::round(op.dst.x + width) - std::round(op.dst.x),
                      std::round(op.dst.y + height) - std::round(op.dst.y)};
    } else if (target_->softwareDrawing) {
        // Software: a raster of exactly the drawn pixels, copied without scaling onto whole pixels.
        int w = std::max(1, static_cast<int>(std::lround(width)));
        int h = std::max(1, static_cast<int>(std::lround(height)));
        SpriteTextures::Texture t = sprites_.exact(item.sprite, w, h, frame_);
        if (op.angle != 0 && op.flip == 0 && t.texture && !t.standIn) {
            // A turned sprite of a size that stays is a plain copy of a turned raster, once made.
            SpriteTextures::Texture turned = sprites_.turned(item.sprite, w, h, op.angle, frame_);
            if (turned.texture) {
                t = turned;
                w = t.width, h = t.height;
                op.angle = 0;
            }
        }
        if (!usable(t, op)) return;
        // A raster within a few percent of the drawn size (one standing in while the exact one is
        // made, a sprite growing a pixel a frame) is copied at its own size: the difference does not
        // show, and a plain copy costs a fraction of a scaled one.
        auto near = [](int have, int want) { return std::abs(have - want) * 32 <= want; };
        if (op.texture && op.angle == 0 && near(t.width, w) && near(t.height, h)) w = t.width, h = t.height;
        if ((t.width == w && t.height == h) || !op.texture)
            op.dst = {static_cast<float>(std::lround(centre.x - static_cast<float>(w) * 0.5f)),
                      static_cast<float>(std::lround(centre.y - static_cast<float>(h) * 0.5f)), static_cast<float>(w),
                      static_cast<float>(h)};
        else
            op.dst = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
    } else {
        SpriteTextures::Texture t = sprites_.covering(item.sprite, width, height, frame_);
        if (!usable(t, op)) return;
        op.dst = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
    }
    ops.push_back(op);
}

bool SdlRenderer::solidFill(const std::string& sprite, Op& op) const {
    SDL_Color c;
    if (!sprites_.solid(sprite, c)) return false;
    auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
    op.color = {times(op.color.r, c.r), times(op.color.g, c.g), times(op.color.b, c.b), times(op.color.a, c.a)};
    op.flip = 0;
    return true;
}

bool SdlRenderer::usable(const SpriteTextures::Texture& t, Op& op) {
    if (t.pending) waiting_ = true;  // drawn once the frame's missing rasters are made
    if (t.standIn) standIn_ = true;
    if (!t.texture) return false;
    if (t.solid && op.angle == 0) {
        // Flat art is a filled rectangle in its colour times the tint: no raster to copy.
        auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
        op.color = {times(op.color.r, t.color.r), times(op.color.g, t.color.g), times(op.color.b, t.color.b),
                    times(op.color.a, t.color.a)};
        op.flip = 0;
        return true;
    }
    op.texture = t.texture;
    op.serial = t.serial;
    op.pixels = t.pixels;
    op.pitch = t.pitch;
    op.runs = t.runs;
    op.textureWidth = t.width;
    op.textureHeight = t.height;
    return true;
}

void SdlRenderer::addText(const DrawItem& item, const View& view, std::vector<Op>& ops) {
    float linePixels = std::fabs(item.size.y) * view.unitPixels;
    if (item.text.empty() || !(linePixels >= 1.0f) || !(item.color.a > 0)) return;
    const TextTextures::Text* text = texts_.get(item.text, linePixels, item.align, frame_);
    if (!text) return;
    // Wider than the room its layout gives it (a long translation), it is drawn smaller to fit.
    const float room = item.room * view.unitPixels;
    if (const float wide = static_cast<float>(text->width) * linePixels / text->lineHeight; room > 0 && wide > room) {
        linePixels *= room / wide;
        if (!(linePixels >= 1.0f) || !(text = texts_.get(item.text, linePixels, item.align, frame_))) return;
    }
    float scale = linePixels / text->lineHeight;
    // Software: text rendered within a few percent of the size is copied as it is.
    if (target_->softwareDrawing && std::fabs(scale - 1.0f) < 0.06f) scale = 1.0f;
    if (room > 0) scale = std::min(scale, room / static_cast<float>(text->width));  // a smaller size's hinting
    float width = static_cast<float>(text->width) * scale;
    float height = static_cast<float>(text->height) * scale;
    SDL_FPoint anchor = view.toOutput(item.center);
    float left = item.align < 0 ? anchor.x : item.align > 0 ? anchor.x - width : anchor.x - width * 0.5f;
    float top = anchor.y - height * 0.5f;
    if (scale == 1.0f) left = std::round(left), top = std::round(top);
    if (target_->softwareDrawing && item.rotation == 0) {
        // Where SDL's software renderer puts a scaled copy: corner and size cut to whole pixels.
        // Drawn by hand, the text keeps that place.
        width = static_cast<float>(static_cast<int>(width)), height = static_cast<float>(static_cast<int>(height));
        left = static_cast<float>(static_cast<int>(left)), top = static_cast<float>(static_cast<int>(top));
        if (width < 1 || height < 1) return;
    }
    Op op;
    op.texture = text->texture;
    op.serial = text->serial;
    op.pixels = text->pixels;
    op.pitch = text->pitch;
    op.textureWidth = text->width;
    op.textureHeight = text->height;
    if (text->pixels && !text->runs.empty()) op.runs = &text->runs;
    op.dst = {left, top, width, height};
    op.angle = -item.rotation;
    op.pivot = {anchor.x - left, height * 0.5f};
    op.pivoted = true;
    op.color = {channel(item.color.r), channel(item.color.g), channel(item.color.b), channel(item.color.a)};
    ops.push_back(op);
}

void SdlRenderer::addOverlay(const OverlayItem& item, const View& view, std::vector<Op>& ops) {
    SDL_FRect dst{view.box.toOutputX(item.x), view.box.toOutputY(item.y), item.w * view.box.scale,
                  item.h * view.box.scale};
    if (!(dst.w > 0 && dst.h > 0) || !(item.color.a > 0)) return;
    Op op;
    op.color = {channel(item.color.r), channel(item.color.g), channel(item.color.b), channel(item.color.a)};
    op.dst = dst;
    // An opaque overlay over the whole output may hide the frame (see collect): whether its art is
    // flat is found out before a raster of its size is asked for.
    SDL_Color flat;
    if (!item.sprite.empty() && op.color.a == 255 && view.coversOutput(dst)) sprites_.solidNow(item.sprite, flat);
    if (!item.sprite.empty() && !solidFill(item.sprite, op)) {
        SpriteTextures::Texture t =
            target_->softwareDrawing
                ? sprites_.exact(item.sprite, std::max(1, static_cast<int>(std::lround(dst.w))),
                                 std::max(1, static_cast<int>(std::lround(dst.h))), frame_)
                : sprites_.covering(item.sprite, dst.w, dst.h, frame_);
        if (!usable(t, op)) return;
    }
    ops.push_back(op);
}

void SdlRenderer::addCaption(const std::string& caption, const View& view, std::vector<Op>& ops) {
    // The frame figures: small light lines on a dark plate in the layout's top-left corner.
    float linePixels = std::max(10.0f, 13.0f * view.box.scale);
    const TextTextures::Text* text = texts_.get(caption, linePixels, -1, frame_);
    if (!text) return;
    float margin = std::round(4 * view.box.scale);
    Op plate;
    plate.dst = {static_cast<float>(view.layout.x), static_cast<float>(view.layout.y),
                 static_cast<float>(text->width) + 2 * margin, static_cast<float>(text->height) + 2 * margin};
    plate.color = {0, 0, 0, 190};
    ops.push_back(plate);
    Op line;
    line.texture = text->texture;
    line.serial = text->serial;
    line.pixels = text->pixels;
    line.pitch = text->pitch;
    line.textureWidth = text->width;
    line.textureHeight = text->height;
    if (text->pixels && !text->runs.empty()) line.runs = &text->runs;
    line.dst = {plate.dst.x + margin, plate.dst.y + margin, static_cast<float>(text->width),
                static_cast<float>(text->height)};
    line.color = {230, 255, 200, 255};
    ops.push_back(line);
}

// ---------------------------------------------------------------- drawing

void SdlRenderer::drawOp(const Op& op) {
    SDL_Renderer* r = target_->renderer;
    if (!op.texture && op.angle == 0) {
        SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(r, op.color.r, op.color.g, op.color.b, op.color.a);
        SDL_RenderFillRectF(r, &op.dst);
        return;
    }
    if (!op.texture) {
        // A turned rectangle of flat colour: two triangles.
        const float a = op.angle * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
        const float px = op.dst.x + op.dst.w * 0.5f, py = op.dst.y + op.dst.h * 0.5f;
        SDL_Vertex corners[4];
        const float xs[4] = {op.dst.x, op.dst.x + op.dst.w, op.dst.x + op.dst.w, op.dst.x};
        const float ys[4] = {op.dst.y, op.dst.y, op.dst.y + op.dst.h, op.dst.y + op.dst.h};
        for (int i = 0; i < 4; ++i)
            corners[i] = {{px + (xs[i] - px) * c - (ys[i] - py) * s, py + (xs[i] - px) * s + (ys[i] - py) * c},
                          op.color,
                          {0, 0}};
        const int order[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(r, nullptr, corners, 4, order, 6);
        return;
    }
    SDL_SetTextureColorMod(op.texture, op.color.r, op.color.g, op.color.b);
    SDL_SetTextureAlphaMod(op.texture, op.color.a);
    if (op.angle == 0 && op.flip == 0) {
        // A plain copy: SDL's software blitter turns and flips through a slow general path.
        SDL_RenderCopyF(r, op.texture, nullptr, &op.dst);
    } else {
        SDL_RenderCopyExF(r, op.texture, nullptr, &op.dst, op.angle, op.pivoted ? &op.pivot : nullptr,
                          static_cast<SDL_RendererFlip>(op.flip));
    }
}

bool SdlRenderer::blendsByHand(const Op& op) {
    return op.pixels && op.angle == 0 && op.flip == 0 && op.dst.w == static_cast<float>(op.textureWidth) &&
           op.dst.h == static_cast<float>(op.textureHeight) && op.dst.x == std::floor(op.dst.x) &&
           op.dst.y == std::floor(op.dst.y);
}

namespace {

// One row of straight-alpha ARGB source over XRGB pixels, src * a + dst * (255 - a), with the
// alpha scaled by `alphaMod` and the colour by the tint. No branches, so that the compiler turns it
// into vector code; made for AVX2 as well where the processor has it.
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void blendRow(const Uint32* from, Uint32* to, int count,
                                                                  Uint32 alphaMod, Uint32 rMod, Uint32 gMod,
                                                                  Uint32 bMod) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = ((p >> 24) * alphaMod + 128) * 257 >> 16, na = 255 - a;
        const Uint32 r = ((p >> 16 & 255) * rMod + 128) * 257 >> 16;
        const Uint32 g = ((p >> 8 & 255) * gMod + 128) * 257 >> 16;
        const Uint32 b = ((p & 255) * bMod + 128) * 257 >> 16;
        Uint32 rb = (r << 16 | b) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 gg = (g << 8) * a + (q & 0x0000ff00u) * na;
        gg = ((gg + 0x00008000u + (gg >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | gg;
    }
}

// The same for a sprite only faded, not tinted (a tint of 255 leaves a channel as it is).
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void blendRowFaded(const Uint32* from, Uint32* to, int count,
                                                                                       Uint32 alphaMod) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = ((p >> 24) * alphaMod + 128) * 257 >> 16, na = 255 - a;
        Uint32 rb = (p & 0x00ff00ffu) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 g = (p & 0x0000ff00u) * a + (q & 0x0000ff00u) * na;
        g = ((g + 0x00008000u + (g >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | g;
    }
}

// The same without a tint, the common case.
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void blendRowPlain(const Uint32* from, Uint32* to, int count) {
    for (int x = 0; x < count; ++x) {
        const Uint32 p = from[x], q = to[x];
        const Uint32 a = p >> 24, na = 255 - a;
        Uint32 rb = (p & 0x00ff00ffu) * a + (q & 0x00ff00ffu) * na;
        rb = ((rb + 0x00800080u + (rb >> 8 & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
        Uint32 g = (p & 0x0000ff00u) * a + (q & 0x0000ff00u) * na;
        g = ((g + 0x00008000u + (g >> 8 & 0x0000ff00u)) >> 8) & 0x0000ff00u;
        to[x] = 0xff000000u | rb | g;
    }
}

// One row of a scaled, turned or flipped copy: texel coordinates start at (u, v) and step by (du, dv)
// per pixel, in 1/65536 texels. Each pixel is the four nearest texels weighted by closeness and by
// their alpha (premultiplied, so that transparent texels lend no colour to the edges). Onto the
// screen (`over`) it is tinted and laid over the pixel there; into a copy it is written as it is,
// a pixel with nothing to show as transparent.
template <bool over>
__attribute__((optimize("O3"))) void sampleRow(const Uint32* texels, int pitch, int width, int height, Uint32* to,
                                                int count, std::int64_t u, std::int64_t v, std::int64_t du,
                                                std::int64_t dv, Uint32 alphaMod = 255, Uint32 rMod = 255,
                                                Uint32 gMod = 255, Uint32 bMod = 255) {
    // Sums of weight (2^14 in all) * alpha * channel; on screen, tinted over 255^3.
    constexpr std::uint64_t kOver255Cubed = (1ull << 40) / (255ull * 255 * 255) + 1;
    const std::uint64_t rTint = rMod * alphaMod * kOver255Cubed, gTint = gMod * alphaMod * kOver255Cubed,
                        bTint = bMod * alphaMod * kOver255Cubed;
    for (int x = 0; x < count; ++x, u += du, v += dv) {
        const std::int64_t su = u - 32768, sv = v - 32768;  // texel centres sit at half coordinates
        const int x0 = static_cast<int>(su >> 16), y0 = static_cast<int>(sv >> 16);
        const Uint32 fx = static_cast<Uint32>(su >> 9) & 127, fy = static_cast<Uint32>(sv >> 9) & 127;
        Uint32 p[4];
        if (static_cast<unsigned>(x0) < static_cast<unsigned>(width - 1) &&
            static_cast<unsigned>(y0) < static_cast<unsigned>(height - 1)) {
            const Uint32* t = texels + static_cast<std::ptrdiff_t>(y0) * pitch + x0;
            p[0] = t[0], p[1] = t[1], p[2] = t[pitch], p[3] = t[pitch + 1];
        } else {
            for (int k = 0; k < 4; ++k) {  // transparent outside the raster
                const int tx = x0 + (k & 1), ty = y0 + (k >> 1);
                p[k] = static_cast<unsigned>(tx) < static_cast<unsigned>(width) &&
                               static_cast<unsigned>(ty) < static_cast<unsigned>(height)
                           ? texels[static_cast<std::ptrdiff_t>(ty) * pitch + tx]
                           : 0;
            }
        }
        if ((p[0] | p[1] | p[2] | p[3]) >> 24 == 0) {  // all four transparent
            if constexpr (!over) to[x] = 0;
            continue;
        }
        const Uint32 weight[4] = {(128 - fx) * (128 - fy), fx * (128 - fy), (128 - fx) * fy, fx * fy};
        Uint32 a = 0, r = 0, g = 0, b = 0;
        for (int k = 0; k < 4; ++k) {
            const Uint32 wa = weight[k] * (p[k] >> 24);  // at most 2^14 * 255
            a += wa;
            r += wa * (p[k] >> 16 & 255);
            g += wa * (p[k] >> 8 & 255);
            b += wa * (p[k] & 255);
        }
        if (a < 1024) {  // under a sixteenth of a level: nothing shows
            if constexpr (!over) to[x] = 0;
            continue;
        }
        if constexpr (!over) {
            const float per = 1.0f / static_cast<float>(a);
            auto straight = [per](Uint32 c) { return std::min<Uint32>(255, static_cast<Uint32>(static_cast<float>(c) * per + 0.5f)); };
            to[x] = (a + 8192) >> 14 << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        } else {
            const Uint32 alpha = ((a >> 6) * alphaMod * 257 + (1u << 23)) >> 24;  // (a / 2^14) * alphaMod / 255
            const Uint32 pr = static_cast<Uint32>(((r >> 14) * rTint) >> 40);
            const Uint32 pg = static_cast<Uint32>(((g >> 14) * gTint) >> 40);
            const Uint32 pb = static_cast<Uint32>(((b >> 14) * bTint) >> 40);
            const Uint32 q = to[x], keep = 255 - alpha;
            const Uint32 outR = std::min<Uint32>(255, pr + ((q >> 16 & 255) * keep + 127) / 255);
            const Uint32 outG = std::min<Uint32>(255, pg + ((q >> 8 & 255) * keep + 127) / 255);
            const Uint32 outB = std::min<Uint32>(255, pb + ((q & 255) * keep + 127) / 255);
            to[x] = 0xff000000u | outR << 16 | outG << 8 | outB;
        }
    }
}

struct LevelColumn {
    Uint32 a, r, g, b;  // weight * alpha and weight * alpha * channel, the two texel rows summed
};

// Columns [from, to) of two texel rows mixed by the vertical weight.
__attribute__((target_clones("avx2", "default"), optimize("O3"))) void levelColumns(const Uint32* above, const Uint32* below,
                                                                                      Uint32 fy, LevelColumn* col, int from,
                                                                                      int to) {
    for (int c = from; c < to; ++c) {
        const Uint32 p = above[c], q = below[c];
        const Uint32 wp = (128 - fy) * (p >> 24), wq = fy * (q >> 24);
        col[c] = {wp + wq, wp * (p >> 16 & 255) + wq * (q >> 16 & 255), wp * (p >> 8 & 255) + wq * (q >> 8 & 255),
                  wp * (p & 255) + wq * (q & 255)};
    }
}

// The pixels of such a row from its texel columns, without branches.
__attribute__((optimize("O3"))) void levelPixelsPlain(const LevelColumn* col, Uint32* to, int count, std::int64_t u,
                                                      std::int64_t du) {
    for (int x = 0; x < count; ++x) {
        const std::int64_t su = u + du * x - 32768;
        const int x0 = static_cast<int>(su >> 16);
        const Uint32 fx = static_cast<Uint32>(su >> 9) & 127, gx = 128 - fx;
        const LevelColumn& l = col[x0];
        const LevelColumn& rr = col[x0 + 1];
        const Uint32 a = gx * l.a + fx * rr.a;
        const Uint32 r = gx * l.r + fx * rr.r, g = gx * l.g + fx * rr.g, b = gx * l.b + fx * rr.b;
        // Under a sixteenth of a level nothing shows. The sums stay under 2^31, so they convert as
        // signed numbers, exactly.
        const float per = 1.0f / static_cast<float>(static_cast<std::int32_t>(a | (a < 1024)));
        auto straight = [per](Uint32 c) {
            return static_cast<Uint32>(std::min<std::int32_t>(
                255, static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(c)) * per + 0.5f)));
        };
        const Uint32 pixel = (a + 8192) >> 14 << 24 | straight(r) << 16 | straight(g) << 8 | straight(b);
        to[x] = a < 1024 ? 0u : pixel;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// A value of the columns left and right of eight pixels, mixed by their horizontal weights.
__attribute__((target("avx2"), always_inline)) inline __m256i mixColumns(__m256i left, __m256i right, __m256i gx, __m256i fx) {
    return _mm256_add_epi32(_mm256_mullo_epi32(gx, left), _mm256_mullo_epi32(fx, right));
}

// A weighted channel sum back to a straight 0-255 level.
__attribute__((target("avx2"), always_inline)) inline __m256i straightChannel(__m256i c, __m256 per) {
    const __m256 level = _mm256_add_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(c), per), _mm256_set1_ps(0.5f));
    return _mm256_min_epi32(_mm256_set1_epi32(255), _mm256_cvttps_epi32(level));
}

// Eight pixels from their weighted sums: alpha with 14 bits below the level, the channels
// premultiplied by it. Next to nothing of alpha (under 1024) comes out transparent.
__attribute__((target("avx2"), always_inline)) inline __m256i straightPixels(__m256i a, __m256i r, __m256i g, __m256i b) {
    const __m256i faint = _mm256_cmpgt_epi32(_mm256_set1_epi32(1024), a);  // a < 1024 (a < 2^31)
    const __m256 per =
        _mm256_div_ps(_mm256_set1_ps(1.0f), _mm256_cvtepi32_ps(_mm256_or_si256(a, _mm256_srli_epi32(faint, 31))));
    __m256i pixel = _mm256_slli_epi32(_mm256_srli_epi32(_mm256_add_epi32(a, _mm256_set1_epi32(8192)), 14), 24);
    pixel = _mm256_or_si256(pixel, _mm256_slli_epi32(straightChannel(r, per), 16));
    pixel = _mm256_or_si256(pixel, _mm256_slli_epi32(straightChannel(g, per), 8));
    pixel = _mm256_or_si256(pixel, straightChannel(b, per));
    return _mm256_andnot_si256(faint, pixel);
}

// The same, eight pixels at a time with AVX2: the same integer sums, and the same single-precision
// products, each rounded as the scalar code rounds it (no fused multiply-add), so the bits agree.
// The texel positions are followed in 32 bits: a row reaching beyond 32767 texels is left to the
// code above.
__attribute__((target("avx2"))) void levelPixelsAvx2(const LevelColumn* col, Uint32* to, int count, std::int64_t u,
                                                     std::int64_t du) {
    const std::int64_t first = u - 32768, last = first + du * (count - 1);
    const std::int64_t limit = std::int64_t{1} << 31;
    int x = 0;
    if (first > -limit && first < limit && last > -limit && last < limit && du > -(limit >> 4) && du < (limit >> 4)) {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        const __m256i step8 = _mm256_set1_epi32(static_cast<int>(du * 8));
        __m256i su = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(first)),
                                      _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
        const __m256i k127 = _mm256_set1_epi32(127), k128 = _mm256_set1_epi32(128);
        alignas(32) int at[8];
        for (; x + 8 <= count; x += 8, su = _mm256_add_epi32(su, step8)) {
            const __m256i x0 = _mm256_srai_epi32(su, 16);
            const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(su, 9), k127), gx = _mm256_sub_epi32(k128, fx);
            // Each pixel's two columns side by side (left a r g b, right a r g b), turned into eight
            // lanes of each of the eight values: cheaper than gathering them one value at a time.
            _mm256_store_si256(reinterpret_cast<__m256i*>(at), x0);
            __m256i c[8];
            for (int i = 0; i < 8; ++i) c[i] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(col + at[i]));
            const __m256i t0 = _mm256_unpacklo_epi32(c[0], c[1]), t1 = _mm256_unpackhi_epi32(c[0], c[1]);
            const __m256i t2 = _mm256_unpacklo_epi32(c[2], c[3]), t3 = _mm256_unpackhi_epi32(c[2], c[3]);
            const __m256i t4 = _mm256_unpacklo_epi32(c[4], c[5]), t5 = _mm256_unpackhi_epi32(c[4], c[5]);
            const __m256i t6 = _mm256_unpacklo_epi32(c[6], c[7]), t7 = _mm256_unpackhi_epi32(c[6], c[7]);
            const __m256i q0 = _mm256_unpacklo_epi64(t0, t2), q1 = _mm256_unpackhi_epi64(t0, t2);
            const __m256i q2 = _mm256_unpacklo_epi64(t1, t3), q3 = _mm256_unpackhi_epi64(t1, t3);
            const __m256i q4 = _mm256_unpacklo_epi64(t4, t6), q5 = _mm256_unpackhi_epi64(t4, t6);
            const __m256i q6 = _mm256_unpacklo_epi64(t5, t7), q7 = _mm256_unpackhi_epi64(t5, t7);
            // q0: left a of pixels 0-3 | right a of 0-3 (lanes 4-7: the right column), and so on.
            const __m256i la = _mm256_permute2x128_si256(q0, q4, 0x20), ra = _mm256_permute2x128_si256(q0, q4, 0x31);
            const __m256i lr = _mm256_permute2x128_si256(q1, q5, 0x20), rr = _mm256_permute2x128_si256(q1, q5, 0x31);
            const __m256i lg = _mm256_permute2x128_si256(q2, q6, 0x20), rg = _mm256_permute2x128_si256(q2, q6, 0x31);
            const __m256i lb = _mm256_permute2x128_si256(q3, q7, 0x20), rb = _mm256_permute2x128_si256(q3, q7, 0x31);
            const __m256i a = mixColumns(la, ra, gx, fx), r = mixColumns(lr, rr, gx, fx);
            const __m256i g = mixColumns(lg, rg, gx, fx), b = mixColumns(lb, rb, gx, fx);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), straightPixels(a, r, g, b));
        }
    }
    levelPixelsPlain(col, to + x, count - x, u + du * x, du);
}
#endif

void levelPixels(const LevelColumn* col, Uint32* to, int count, std::int64_t u, std::int64_t du) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        levelPixelsAvx2(col, to, count, u, du);
        return;
    }
#endif
    levelPixelsPlain(col, to, count, u, du);
}

#if defined(__x86_64__) || defined(__i386__)
// Texel k of the four around eight points (k & 1: the right one, k >> 1: the one below), transparent
// outside the raster.
__attribute__((target("avx2"), always_inline)) inline __m256i texelsAround(const Uint32* texels, __m256i x0, __m256i y0,
                                                                         int k, __m256i pitch, __m256i width,
                                                                         __m256i height) {
    const __m256i tx = _mm256_add_epi32(x0, _mm256_set1_epi32(k & 1)), ty = _mm256_add_epi32(y0, _mm256_set1_epi32(k >> 1));
    // 0 <= t < limit, as signed numbers
    const __m256i inX = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), tx), _mm256_cmpgt_epi32(width, tx));
    const __m256i inY = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), ty), _mm256_cmpgt_epi32(height, ty));
    const __m256i inside = _mm256_and_si256(inX, inY);
    const __m256i at = _mm256_and_si256(_mm256_add_epi32(_mm256_mullo_epi32(ty, pitch), tx), inside);
    return _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), reinterpret_cast<const int*>(texels), at, inside, 4);
}

// sampleRow<false>, eight pixels at a time with AVX2, to the same bits: the same texels (those
// outside the raster transparent), the same integer sums and the same single-precision division
// and products. Positions are followed in 32 bits: a row whose points leave that range, or a
// raster too large for 32-bit offsets, is left to sampleRow.
__attribute__((target("avx2"))) void sampleCopyRowAvx2(const Uint32* texels, int pitch, int width, int height, Uint32* to,
                                                       int count, std::int64_t u, std::int64_t v, std::int64_t du,
                                                       std::int64_t dv) {
    const std::int64_t limit = std::int64_t{1} << 30;
    auto fits = [limit](std::int64_t a) { return a > -limit && a < limit; };
    const std::int64_t u0 = u - 32768, v0 = v - 32768, u1 = u0 + du * count, v1 = v0 + dv * count;
    int x = 0;
    if (fits(u0) && fits(v0) && fits(u1) && fits(v1) && fits(du * 8) && fits(dv * 8) &&
        static_cast<std::int64_t>(pitch) * (height + 1) < limit) {
        const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
        __m256i su = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(u0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(du))));
        __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(v0)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(dv))));
        const __m256i stepU = _mm256_set1_epi32(static_cast<int>(du * 8)), stepV = _mm256_set1_epi32(static_cast<int>(dv * 8));
        const __m256i vPitch = _mm256_set1_epi32(pitch), vWidth = _mm256_set1_epi32(width), vHeight = _mm256_set1_epi32(height);
        const __m256i k127 = _mm256_set1_epi32(127), k128 = _mm256_set1_epi32(128), k255 = _mm256_set1_epi32(255);
        for (; x + 8 <= count; x += 8, su = _mm256_add_epi32(su, stepU), sv = _mm256_add_epi32(sv, stepV)) {
            const __m256i x0 = _mm256_srai_epi32(su, 16), y0 = _mm256_srai_epi32(sv, 16);
            const __m256i fx = _mm256_and_si256(_mm256_srai_epi32(su, 9), k127), fy = _mm256_and_si256(_mm256_srai_epi32(sv, 9), k127);
            const __m256i gx = _mm256_sub_epi32(k128, fx), gy = _mm256_sub_epi32(k128, fy);
            const __m256i weight[4] = {_mm256_mullo_epi32(gx, gy), _mm256_mullo_epi32(fx, gy), _mm256_mullo_epi32(gx, fy),
                                       _mm256_mullo_epi32(fx, fy)};
            __m256i a = _mm256_setzero_si256(), r = a, g = a, b = a;
            for (int k = 0; k < 4; ++k) {
                const __m256i p = texelsAround(texels, x0, y0, k, vPitch, vWidth, vHeight);
                const __m256i wa = _mm256_mullo_epi32(weight[k], _mm256_srli_epi32(p, 24));
                a = _mm256_add_epi32(a, wa);
                r = _mm256_add_epi32(r, _mm256_mullo_epi32(wa, _mm256_and_si256(_mm256_srli_epi32(p, 16), k255)));
                g = _mm256_add_epi32(g, _mm256_mullo_epi32(wa, _mm256_and_si256(_mm256_srli_epi32(p, 8), k255)));
                b = _mm256_add_epi32(b, _mm256_mullo_epi32(wa, _mm256_and_si256(p, k255)));
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x), straightPixels(a, r, g, b));
        }
    }
    sampleRow<false>(texels, pitch, width, height, to + x, count - x, u + du * x, v + dv * x, du, dv);
}
#endif

// A row of a turned copy (see sampleRow).
void sampleCopyRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                   std::int64_t v, std::int64_t du, std::int64_t dv) {
#if defined(__x86_64__) || defined(__i386__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    if (avx2) {
        sampleCopyRowAvx2(texels, pitch, width, height, to, count, u, v, du, dv);
        return;
    }
#endif
    sampleRow<false>(texels, pitch, width, height, to, count, u, v, du, dv);
}

// sampleRow<false> for a row that stays on one line of texels (a copy scaled or flipped but not
// turned: dv is 0), with the same result to the bit: the two texel rows are first mixed by the
// vertical weight once for each texel column the row reaches, then each pixel mixes two columns. A
// sprite drawn larger than its raster (an explosion from its stand-in) reads each column once, not
// for every pixel.
void sampleLevelRow(const Uint32* texels, int pitch, int width, int height, Uint32* to, int count, std::int64_t u,
                    std::int64_t v, std::int64_t du) {
    if (count <= 0) return;
    const std::int64_t sv = v - 32768;
    const int y0 = static_cast<int>(sv >> 16);
    const Uint32 fy = static_cast<Uint32>(sv >> 9) & 127;
    const std::int64_t first = u - 32768, last = first + du * (count - 1);
    const int c0 = static_cast<int>(std::min(first, last) >> 16), c1 = static_cast<int>(std::max(first, last) >> 16) + 1;
    thread_local std::vector<LevelColumn> columns;
    columns.resize(static_cast<std::size_t>(c1 - c0 + 1));
    const Uint32* above = static_cast<unsigned>(y0) < static_cast<unsigned>(height) ? texels + static_cast<std::ptrdiff_t>(y0) * pitch : nullptr;
    const Uint32* below =
        static_cast<unsigned>(y0 + 1) < static_cast<unsigned>(height) ? texels + static_cast<std::ptrdiff_t>(y0 + 1) * pitch : nullptr;
    // Outside the raster the texels are transparent: a missing row reads as one of zeros.
    thread_local std::vector<Uint32> zeros;
    if (!above || !below) zeros.assign(static_cast<std::size_t>(width), 0u);
    LevelColumn* col = columns.data() - c0;
    const int from = std::max(c0, 0), to_ = std::min(c1, width - 1);
    for (int c = c0; c < std::min(from, c1 + 1); ++c) col[c] = {0, 0, 0, 0};
    for (int c = std::max(to_ + 1, c0); c <= c1; ++c) col[c] = {0, 0, 0, 0};
    levelColumns(above ? above : zeros.data(), below ? below : zeros.data(), fy, col, from, to_ + 1);
    levelPixels(col, to, count, u, du);
}

// The output pixels of a scaled, turned or flipped copy within `part`, row by row: each pixel's
// centre is taken back through the turn, the flip and the scale to a point of the raster, which
// moves by a fixed step along a row. `row(y, x, count, u, v, du, dv)` gets the run of pixels whose
// points fall within a texel of the raster (in 1/65536 texels).
template <typename Row>
void eachRow(const SDL_FRect& dst, SDL_FPoint pivot, float angle, int flip, int textureWidth, int textureHeight,
             const SDL_Rect& part, Row row) {
    const double tw = textureWidth, th = textureHeight;
    const double px = dst.x + pivot.x, py = dst.y + pivot.y;  // turned about this point
    const double a = angle * 3.14159265358979 / 180.0, c = std::cos(a), s = std::sin(a);
    const double kx = tw / dst.w, ky = th / dst.h;
    // u = kx * (c (X - px) + s (Y - py) + px - dst.x), v = ky * (-s (X - px) + c (Y - py) + py - dst.y)
    double uX = c * kx, uY = s * kx, u0 = kx * (px - dst.x) - uX * px - uY * py;
    double vX = -s * ky, vY = c * ky, v0 = ky * (py - dst.y) - vX * px - vY * py;
    if (flip & SDL_FLIP_HORIZONTAL) uX = -uX, uY = -uY, u0 = tw - u0;
    if (flip & SDL_FLIP_VERTICAL) vX = -vX, vY = -vY, v0 = th - v0;
    const double one = 65536.0;
    for (int y = part.y; y < part.y + part.h; ++y) {
        const double yc = y + 0.5;
        double from = part.x, to = part.x + part.w;
        auto within = [&](double slope, double start, double limit) {  // start + slope * (X + 0.5) in (-1, limit + 1)
            if (std::fabs(slope) < 1e-12) {
                if (start <= -1 || start >= limit + 1) from = to;
                return;
            }
            double lo = (-1 - start) / slope - 0.5, hi = (limit + 1 - start) / slope - 0.5;
            if (lo > hi) std::swap(lo, hi);
            from = std::max(from, std::floor(lo)), to = std::min(to, std::ceil(hi) + 1);
        };
        within(uX, uY * yc + u0, tw);
        within(vX, vY * yc + v0, th);
        if (from >= to) continue;
        const int x0 = static_cast<int>(from);
        const double xc = x0 + 0.5;
        row(y, x0, static_cast<int>(to) - x0, std::llround((uX * xc + uY * yc + u0) * one),
            std::llround((vX * xc + vY * yc + v0) * one), std::llround(uX * one), std::llround(vX * one));
    }
}

}  // namespace

void SdlRenderer::blendTransformed(SDL_Surface* screen, const SDL_Rect& clip, const Op& op) {
    SDL_Rect box = op.bounds(), part;
    if (!SDL_IntersectRect(&box, &clip, &part)) return;
    eachRow(op.dst, op.turnedAbout(), op.angle, op.flip, op.textureWidth, op.textureHeight, part,
            [&](int y, int x, int count, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv) {
                auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + x;
                sampleRow<true>(op.pixels, op.pitch, op.textureWidth, op.textureHeight, to, count, u, v, du, dv,
                                op.color.a, op.color.r, op.color.g, op.color.b);
            });
}

void SdlRenderer::prepareCopy(Copy& copy) {
    // Only the pixels whose points fall on the raster are written, a run of each row: those are
    // the copy's runs (fillCopy sets them), and what lies outside them is never read.
    const SDL_Rect& box = copy.box;
    PixelRuns& runs = copy.runs;
    runs = {};
    if (box.w > 0xffff) {  // too wide for runs: blended whole, and so cleared first
        std::fill_n(copy.pixels.data(), copy.pixels.size, 0u);
        return;
    }
    runs.runs.assign(static_cast<std::size_t>(box.h), PixelRuns::Run{0, 0, false});
    runs.rowStart.resize(static_cast<std::size_t>(box.h) + 1);
    for (std::size_t row = 0; row < runs.rowStart.size(); ++row) runs.rowStart[row] = static_cast<std::uint32_t>(row);
}

void SdlRenderer::fillCopy(const PendingCopy& pending, int fromRow, int toRow) {
    Copy& copy = *pending.copy;
    const Op& op = pending.source;
    const SDL_Rect& box = copy.box;
    if (toRow < 0) toRow = box.h;
    // Each row's points depend on that row alone, so the rows may be made in bands side by side.
    const SDL_Rect rows{box.x, box.y + fromRow, box.w, toRow - fromRow};
    eachRow(pending.dst, op.turnedAbout(), op.angle, op.flip, op.textureWidth, op.textureHeight, rows,
            [&](int y, int x, int count, std::int64_t u, std::int64_t v, std::int64_t du, std::int64_t dv) {
                Uint32* to = copy.pixels.data() + static_cast<std::ptrdiff_t>(y - box.y) * box.w + (x - box.x);
                if (!copy.runs.empty())
                    copy.runs.runs[static_cast<std::size_t>(y - box.y)] = {static_cast<std::uint16_t>(x - box.x),
                                                                           static_cast<std::uint16_t>(x - box.x + count), false};
                if (dv == 0) sampleLevelRow(op.pixels, op.pitch, op.textureWidth, op.textureHeight, to, count, u, v, du);
                else sampleCopyRow(op.pixels, op.pitch, op.textureWidth, op.textureHeight, to, count, u, v, du, dv);
            });
}

SdlRenderer::CopyKey SdlRenderer::copyKey(const Op& op) {
    const SDL_FPoint pivot = op.angle != 0 ? op.turnedAbout() : SDL_FPoint{0, 0};
    return {op.serial, op.dst.w, op.dst.h, op.angle, pivot.x, pivot.y, op.flip};
}

std::optional<SdlRenderer::Op> SdlRenderer::transformedCopy(const Op& op, const View& view,
                                                            std::vector<PendingCopy>* later) {
    // Sprites scaled, turned or flipped alike in a frame (jewels that turn together, explosions
    // that grow together) share one copy made for the first of them, placed to the nearest pixel.
    // The point turned about matters only to a turned copy.
    const CopyKey key = copyKey(op);
    auto it = copies_.find(key);
    if (it == copies_.end()) {
        Copy copy;
        copy.fractionX = op.dst.x - std::floor(op.dst.x);
        copy.fractionY = op.dst.y - std::floor(op.dst.y);
        Op local = op;
        local.dst.x = copy.fractionX;
        local.dst.y = copy.fractionY;
        const SDL_Rect box = local.bounds();
        const std::size_t bytes = static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h) * 4;
        // Copies of one frame stay within about two screens.
        if (copyBytes_ + bytes > static_cast<std::size_t>(view.outputWidth) * view.outputHeight * 8) return std::nullopt;
        copy.box = box;
        copy.pixels = spareFor(static_cast<std::size_t>(box.w) * box.h);  // where it stays: see `placed`
        copyBytes_ += bytes;
        it = copies_.emplace(key, std::move(copy)).first;
        prepareCopy(it->second);
        const PendingCopy pending{&it->second, op, local.dst};
        if (later) later->push_back(pending);
        else fillCopy(pending);
    }
    Copy& copy = it->second;
    copy.frame = frame_;
    Op placed = op;
    placed.pixels = copy.pixels.data();
    placed.runs = &copy.runs;  // made with the pixels
    placed.pitch = placed.textureWidth = copy.box.w;
    placed.textureHeight = copy.box.h;
    placed.dst = {static_cast<float>(std::lround(op.dst.x - copy.fractionX) + copy.box.x),
                  static_cast<float>(std::lround(op.dst.y - copy.fractionY) + copy.box.y), static_cast<float>(copy.box.w),
                  static_cast<float>(copy.box.h)};
    placed.angle = 0;
    placed.flip = 0;
    return placed;
}

SdlRenderer::Pixels SdlRenderer::spareFor(std::size_t pixels) {
    // The smallest spare that holds them, else new memory with room to grow into (the copies of a
    // growing effect are a little larger every frame). What was in it stays: fillCopy writes every
    // pixel of the copy's runs, and nothing else is read.
    auto best = spare_.end();
    for (auto it = spare_.begin(); it != spare_.end(); ++it)
        if (it->capacity >= pixels && (best == spare_.end() || it->capacity < best->capacity)) best = it;
    Pixels out;
    if (best != spare_.end()) {
        out = std::move(*best);
        spareBytes_ -= out.capacity * 4;
        *best = std::move(spare_.back());
        spare_.pop_back();
    } else {
        out.capacity = pixels + pixels / 4;
        out.memory.reset(new Uint32[out.capacity]);
    }
    out.size = pixels;
    return out;
}

void SdlRenderer::dropOldCopies(bool trim) {
    // Spares of up to a quarter of a screen's worth of pixels are enough for the copies of growing
    // effects to reuse; more would only sit in memory. Within a frame, before its new copies are
    // made, all of them are kept for those.
    const std::size_t keep = static_cast<std::size_t>(shownWidth_ > 0 ? shownWidth_ : 480) *
                             static_cast<std::size_t>(shownHeight_ > 0 ? shownHeight_ : 800);
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.frame == frame_) {
            ++it;
            continue;
        }
        copyBytes_ -= it->second.pixels.size * 4;
        spareBytes_ += it->second.pixels.capacity * 4;
        spare_.push_back(std::move(it->second.pixels));
        it = copies_.erase(it);
    }
    if (!trim) return;
    // The smallest go first: the large ones are those a growing effect needs next.
    std::sort(spare_.begin(), spare_.end(), [](const Pixels& a, const Pixels& b) { return a.capacity > b.capacity; });
    while (!spare_.empty() && spareBytes_ > keep) {
        spareBytes_ -= spare_.back().capacity * 4;
        spare_.pop_back();
    }
}

void SdlRenderer::blend(SDL_Surface* screen, const SDL_Rect& clip, const Op& op) {
    // A copy of straight-alpha ARGB onto the window's XRGB pixels, with the tint: SDL's own blitter
    // takes two to six times as long for it.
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

namespace {

// Every pixel of `r` set to `pixel`.
void setRect(SDL_Surface* screen, const SDL_Rect& r, Uint32 pixel) {
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + r.x;
        std::fill(to, to + r.w, pixel);
    }
}

// A rectangle of flat colour laid over the pixels of `r`, rounded as SDL's software fill rounds it
// (each product by 255 cut down), so that a rectangle looks the same whichever of the two draws it.
__attribute__((optimize("O3"))) void blendRect(SDL_Surface* screen, const SDL_Rect& r, SDL_Color c) {
    if (c.a == 255) {
        setRect(screen, r, 0xff000000u | static_cast<Uint32>(c.r) << 16 | static_cast<Uint32>(c.g) << 8 | c.b);
        return;
    }
    const Uint32 keep = 255 - c.a;
    const Uint32 cr = c.r * c.a / 255u, cg = c.g * c.a / 255u, cb = c.b * c.a / 255u;
    for (int y = r.y; y < r.y + r.h; ++y) {
        auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(screen->pixels) + y * screen->pitch) + r.x;
        for (int x = 0; x < r.w; ++x) {
            const Uint32 q = to[x];
            to[x] = 0xff000000u | ((q >> 16 & 255) * keep / 255 + cr) << 16 | ((q >> 8 & 255) * keep / 255 + cg) << 8 |
                    ((q & 255) * keep / 255 + cb);
        }
    }
}

// The pixels SDL's software renderer fills for a rectangle: corner and size each cut to whole
// pixels, at least one wide and high.
SDL_Rect filledPixels(const SDL_FRect& dst) {
    return {static_cast<int>(dst.x), static_cast<int>(dst.y), std::max(static_cast<int>(dst.w), 1),
            std::max(static_cast<int>(dst.h), 1)};
}

}  // namespace

// Whether the copy or fill covers columns [from, to) of every row of `r` with full opacity, for
// at least three quarters of its width, so that nothing drawn there before it shows.
bool SdlRenderer::hides(const Op& op, const SDL_Rect& r, int& from, int& to) {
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

// Threads that paint strips of a large frame beside the game thread.
class SdlRenderer::Painters {
public:
    explicit Painters(int count) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
    }
    ~Painters() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        for (auto& t : threads_) t.join();
    }
    int count() const { return static_cast<int>(threads_.size()); }

    // Runs task(0) .. task(n - 1), the calling thread taking its share, and returns when all are done.
    void run(int n, const std::function<void(int)>& task) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            task_ = &task;
            next_ = 0;
            total_ = n;
            left_ = n;
        }
        wake_.notify_all();
        for (int i; (i = take()) >= 0;) finish(i);
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return left_ == 0; });
        task_ = nullptr;
    }

private:
    int take() {
        std::lock_guard<std::mutex> lock(mutex_);
        return task_ && next_ < total_ ? next_++ : -1;
    }
    void finish(int i) {
        (*task_)(i);
        std::lock_guard<std::mutex> lock(mutex_);
        if (--left_ == 0) done_.notify_all();
    }
    void work() {
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || (task_ && next_ < total_); });
                if (stopping_) return;
            }
            for (int i; (i = take()) >= 0;) finish(i);
        }
    }

    std::vector<std::thread> threads_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    const std::function<void(int)>* task_ = nullptr;
    int next_ = 0, total_ = 0, left_ = 0;
    bool stopping_ = false;
};

SdlRenderer::Painters& SdlRenderer::painters() {
    if (!painters_) {
        const int cores = static_cast<int>(std::thread::hardware_concurrency());
        painters_ = std::make_unique<Painters>(std::clamp(cores - 1, 0, 5));
    }
    return *painters_;
}

bool SdlRenderer::paintByHand(SDL_Surface* screen, const DrawList& frame, const View& view, const std::vector<Op>& ops,
                              const SDL_Rect* areas, int areaCount) {
    // Every copy must be one the program can draw itself: then the frame is painted without SDL, in
    // strips side by side when it is large (the strips of all the parts that changed at once).
    // Without areas, the whole output.
    const bool whole = areaCount == 0;
    const SDL_Rect* clips = whole ? &view.layout : areas;
    const int clipCount = whole ? 1 : areaCount;
    struct Step {
        const Op* op;
        std::optional<Op> copy;  // a scaled, turned or flipped sprite, ready to blend
    };
    std::vector<Step> steps;
    steps.reserve(ops.size());
    std::vector<PendingCopy> fresh;  // copies new in this frame, their pixels made below
    long long work = 0, freshWork = 0;
    for (const Op& op : ops) {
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
    // The copies this frame draws again are kept; the memory of the others (the last stage of a
    // growing explosion) is then free for this frame's new ones.
    auto wantsCopy = [](const Op& op) { return op.pixels && !blendsByHand(op); };
    for (const Step& step : steps)
        if (wantsCopy(*step.op))
            if (auto it = copies_.find(copyKey(*step.op)); it != copies_.end()) it->second.frame = frame_;
    dropOldCopies(false);
    for (Step& step : steps)
        if (wantsCopy(*step.op)) step.copy = transformedCopy(*step.op, view, &fresh);
    // New copies first, side by side when there is much to make (growing explosions, turning
    // jewels): each task writes its own copy only, and all are made before a strip blends any.
    auto size = [](const PendingCopy& p) { return static_cast<long long>(p.copy->box.w) * p.copy->box.h; };
    for (const PendingCopy& p : fresh) freshWork += size(p);
    struct Band {
        const PendingCopy* copy;
        int from, to;
        long long work;
    };
    std::vector<Band> bands;
    if (freshWork > kWorkForPainters) {
        // In bands of rows, the largest first, so that one large copy (an explosion) does not keep
        // the others waiting.
        for (const PendingCopy& p : fresh) {
            const int h = p.copy->box.h, rows = std::max(1, static_cast<int>(kCopyBand / std::max(1, p.copy->box.w)));
            for (int from = 0; from < h; from += rows)
                bands.push_back({&p, from, std::min(h, from + rows), static_cast<long long>(p.copy->box.w) * std::min(rows, h - from)});
        }
        std::stable_sort(bands.begin(), bands.end(), [](const Band& a, const Band& b) { return a.work > b.work; });
    } else {
        for (const PendingCopy& p : fresh) fillCopy(p);
    }
    auto makeBand = [&](int i) {
        const Band& b = bands[static_cast<std::size_t>(i)];
        fillCopy(*b.copy, b.from, b.to);
    };
    SDL_RenderFlush(target_->renderer);
    const Color& bg = frame.clearColor;
    const Uint32 background = SDL_MapRGBA(screen->format, channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a));
    const Uint32 bars =
        SDL_MapRGBA(screen->format, channel(bg.r * 0.4f), channel(bg.g * 0.4f), channel(bg.b * 0.4f), 255);
    const SDL_Rect output{0, 0, view.outputWidth, view.outputHeight};
    auto strip = [&](const SDL_Rect& rows, const SDL_Rect& clip) {  // rows of the output or of a part
        if (whole) {
            setRect(screen, rows, bars);
        }
        SDL_Rect inside;
        if (!SDL_IntersectRect(&rows, &clip, &inside)) return;
        auto draw = [&](const Step& step, const SDL_Rect& part) {
            const Op& op = *step.op;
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
        };
        // Under the last sprite that hides most of the strip's width in every row (the backdrop),
        // only the columns beside it are drawn.
        std::size_t first = steps.size();
        int from = 0, to = 0;
        while (first > 0 && !hides(*steps[first - 1].op, inside, from, to)) --first;
        if (first == 0) {
            setRect(screen, inside, background);
        } else {
            --first;
            const SDL_Rect beside[2] = {{inside.x, inside.y, from - inside.x, inside.h},
                                        {to, inside.y, inside.x + inside.w - to, inside.h}};
            for (const SDL_Rect& part : beside) {
                if (part.w <= 0) continue;
                setRect(screen, part, background);
                for (std::size_t i = 0; i < first; ++i) draw(steps[i], part);
            }
        }
        for (std::size_t i = first; i < steps.size(); ++i) draw(steps[i], inside);
    };
    // Strips of at least 32 rows, two for each painter and the game thread (whichever is free takes
    // the next, so that the busy rows of an explosion do not hold up the rest), for frames with much
    // to draw.
    struct Strip {
        SDL_Rect rows;
        const SDL_Rect* clip;
    };
    std::vector<Strip> strips;
    for (int i = 0; i < clipCount; ++i) {
        const SDL_Rect& region = whole ? output : areas[i];
        int count = 1;
        if (work > kWorkForStrips) count = std::clamp(region.h / 32, 1, 2 * (painters().count() + 1));
        for (int k = 0; k < count; ++k) {
            const int top = region.y + region.h * k / count, bottom = region.y + region.h * (k + 1) / count;
            strips.push_back({{region.x, top, region.w, bottom - top}, &clips[i]});
        }
        pixelsDrawn_ += static_cast<long long>(region.w) * region.h;
    }
    const int bandCount = static_cast<int>(bands.size()), stripCount = static_cast<int>(strips.size());
    if (stripCount == 1 || work <= kWorkForStrips) {
        if (bandCount > 0) painters().run(bandCount, makeBand);
        for (const Strip& s : strips) strip(s.rows, *s.clip);
    } else if (bandCount == 0) {
        painters().run(stripCount, [&](int i) { strip(strips[static_cast<std::size_t>(i)].rows, *strips[static_cast<std::size_t>(i)].clip); });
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
            const Strip& s = strips[static_cast<std::size_t>(i - bandCount)];
            strip(s.rows, *s.clip);
        });
    }
    return true;
}

SDL_Surface* SdlRenderer::handSurface() const {
    // The pixels drawn into (a software window's own, or the offscreen surface), when they are laid out
    // as the rasters are (XRGB or ARGB).
    SDL_Surface* screen = !target_->softwareDrawing ? nullptr
                          : target_->window         ? SDL_GetWindowSurface(target_->window)
                                                    : target_->surface;
    if (screen && screen->format->format != SDL_PIXELFORMAT_RGB888 && screen->format->format != SDL_PIXELFORMAT_ARGB8888)
        screen = nullptr;
    return screen;
}

void SdlRenderer::paint(const DrawList& frame, const View& view, const std::vector<Op>& ops, const SDL_Rect* area) {
    SDL_Renderer* r = target_->renderer;
    SDL_Surface* screen = handSurface();
    if (screen && paintByHand(screen, frame, view, ops, area, area ? 1 : 0)) return;
    const SDL_Rect clip = area ? *area : view.layout;
    auto draw = [&](const Op& op) {
        if (screen && op.pixels) {
            SDL_RenderFlush(r);  // what SDL was given before goes first
            if (blendsByHand(op)) blend(screen, clip, op);
            else if (std::optional<Op> copy = transformedCopy(op, view)) blend(screen, clip, *copy);
            else blendTransformed(screen, clip, op);
        } else {
            drawOp(op);
        }
    };
    const Color& bg = frame.clearColor;
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    if (!area) {
        // Bars in a darker shade of the scene's background, then the background itself.
        SDL_RenderSetClipRect(r, nullptr);
        SDL_SetRenderDrawColor(r, channel(bg.r * 0.4f), channel(bg.g * 0.4f), channel(bg.b * 0.4f), 255);
        SDL_RenderClear(r);
        SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a));
        SDL_RenderFillRect(r, &view.layout);
        SDL_RenderSetClipRect(r, &view.layout);
        for (const Op& op : ops) draw(op);
        pixelsDrawn_ += static_cast<long long>(view.outputWidth) * view.outputHeight;
    } else {
        SDL_RenderSetClipRect(r, area);
        SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a));
        SDL_RenderFillRect(r, area);
        for (const Op& op : ops)
            if (overlaps(op.bounds(), *area)) draw(op);
        pixelsDrawn_ += static_cast<long long>(area->w) * area->h;
    }
    SDL_RenderSetClipRect(r, nullptr);
}

std::vector<SDL_Rect> SdlRenderer::changedAreas(const std::vector<Op>& ops, const View& view) const {
    // Copies that are in both frames, in the same order, show the same pixels. Each copy of this
    // frame is matched with the first equal one of the last frame after the previous match; the
    // copies left without a partner, old and new, mark the parts to draw again.
    std::vector<std::pair<std::uint64_t, std::uint32_t>> shownByKey;  // (serial, index), sorted
    shownByKey.reserve(shown_.size());
    for (std::uint32_t i = 0; i < shown_.size(); ++i) shownByKey.emplace_back(shown_[i].serial, i);
    std::sort(shownByKey.begin(), shownByKey.end());
    std::vector<bool> shownMatched(shown_.size(), false);
    std::vector<SDL_Rect> changed;
    std::int64_t last = -1;
    for (const Op& op : ops) {
        auto it = std::lower_bound(shownByKey.begin(), shownByKey.end(),
                                   std::pair<std::uint64_t, std::uint32_t>(op.serial, static_cast<std::uint32_t>(last + 1)));
        bool matched = false;
        for (; it != shownByKey.end() && it->first == op.serial; ++it)
            if (shown_[it->second] == op) {
                matched = true;
                last = it->second;
                shownMatched[it->second] = true;
                break;
            }
        if (!matched) changed.push_back(op.bounds());
    }
    for (std::size_t i = 0; i < shown_.size(); ++i)
        if (!shownMatched[i]) changed.push_back(shown_[i].bounds());
    if (changed.empty()) return {};

    // Tiles touched by a change, then runs of tiles along each row, then equal runs of rows stacked.
    const SDL_Rect& L = view.layout;
    const int cols = (L.w + kTile - 1) / kTile, rows = (L.h + kTile - 1) / kTile;
    std::vector<std::uint8_t> dirty(static_cast<std::size_t>(cols) * rows, 0);
    for (const SDL_Rect& c : changed) {
        int x0 = std::max(0, (c.x - L.x) / kTile), y0 = std::max(0, (c.y - L.y) / kTile);
        int x1 = std::min(cols - 1, (c.x + c.w - 1 - L.x) / kTile), y1 = std::min(rows - 1, (c.y + c.h - 1 - L.y) / kTile);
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
    for (SDL_Rect& a : areas) {
        a = {L.x + a.x * kTile, L.y + a.y * kTile, a.w * kTile, a.h * kTile};
        SDL_IntersectRect(&a, &L, &a);
    }
    // Every part is one more pass over the copies that reach it: two parts become one where that
    // adds little area (about a tile row's worth).
    auto area = [](const SDL_Rect& r) { return static_cast<long long>(r.w) * r.h; };
    for (bool merged = true; merged && areas.size() > 1;) {
        merged = false;
        for (std::size_t i = 0; i < areas.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
                SDL_Rect both;
                SDL_UnionRect(&areas[i], &areas[j], &both);
                if (area(both) <= (area(areas[i]) + area(areas[j])) * 5 / 4 + 8 * kTile * kTile) {
                    areas[i] = both;
                    areas.erase(areas.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                }
            }
    }
    return areas;
}

void SdlRenderer::evictNow() {
    if (frame_ % kEvictEvery != 0) return;
    const std::size_t before = sprites_.bytes();
    const std::uint64_t since = frame_ > kKeepFrames ? frame_ - kKeepFrames : 1;
    sprites_.evictUnusedSince(since);
    texts_.evictUnusedSince(since);
#ifdef __GLIBC__
    // What a scene change or a burst of effects freed goes back to the system, not just to the heap.
    if (before > sprites_.bytes() + (1u << 20)) malloc_trim(0);
#endif
}

void SdlRenderer::draw(const DrawList& frame, bool complete) {
    target_->handoff.finish();  // the window's memory is drawn into again
    if (!target_->renderer) return;
    if (target_->texturesLost) {
        sprites_.clear();
        texts_.clear();
        target_->texturesLost = false;
    }
    ++frame_;
    View view = viewOf(frame);
    std::vector<Op> ops;
    gather(frame, view, ops, complete);
    pixelsDrawn_ = 0;
    paint(frame, view, ops, nullptr);
    dropOldCopies();
    evictNow();
}

void SdlRenderer::gather(const DrawList& frame, const View& view, std::vector<Op>& ops, bool complete) {
    sprites_.setScreen(view.outputWidth, view.outputHeight);
    sprites_.pickUp();
    if (complete) {
        // A screenshot shows every sprite from its own raster, whatever the workers were busy with:
        // the frame is gathered again until it asks for nothing new and nothing stands in.
        sprites_.makeEverySize(true);
        for (int round = 0; round < 4; ++round) {
            const std::uint64_t asked = sprites_.rasterised();
            waiting_ = standIn_ = false;
            ops.clear();
            collect(frame, view, ops);
            if (!waiting_ && !standIn_ && sprites_.rasterised() == asked) break;
            sprites_.finishAll();
        }
        sprites_.makeEverySize(false);
        return;
    }
    waiting_ = false;
    collect(frame, view, ops);
    // Sprites with no raster yet: wait for all of them at once (they are made side by side). The
    // overlay's are waited for first when they are missing, as they may hide the rest.
    for (int round = 0; waiting_ && round < 2; ++round) {
        sprites_.finish();
        ops.clear();
        waiting_ = false;
        collect(frame, view, ops);
    }
}

namespace {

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

}  // namespace

void SdlRenderer::present(const DrawList& frame) {
    presented_ = false;
    pixelsDrawn_ = 0;
    // The last picture's handoff is done by now (the frame's events were pumped after it): its
    // time counts here only if someone had to wait for it.
    target_->handoff.finish();
    presentSeconds_ = target_->handoff.takeWaited();
    if (!target_->renderer) return;
    if (!target_->window) {
        draw(frame);
        SDL_RenderFlush(target_->renderer);
        presented_ = true;
        return;
    }
    if (target_->texturesLost) {
        sprites_.clear();
        texts_.clear();
        target_->texturesLost = false;
        target_->redrawAll = true;
    }
    View view = viewOf(frame);
    if (still_ && !target_->redrawAll && view.outputWidth == shownWidth_ && view.outputHeight == shownHeight_) {
        sprites_.pickUp();
        if (sprites_.handedBack() == stillHandedBack_ && sameList(frame, *still_)) return;
    }
    still_.reset();
    ++frame_;
    std::vector<Op> ops;
    standIn_ = false;
    gather(frame, view, ops);
    const bool whole = target_->redrawAll || view.outputWidth != shownWidth_ || view.outputHeight != shownHeight_;
    target_->redrawAll = false;
    shownWidth_ = view.outputWidth;
    shownHeight_ = view.outputHeight;
    evictNow();

    if (!whole && ops.size() == shown_.size() && std::equal(ops.begin(), ops.end(), shown_.begin())) {
        if (!waiting_ && !standIn_) still_ = frame, stillHandedBack_ = sprites_.handedBack();
        return;
    }
    if (!target_->softwareDrawing || whole) {
        paint(frame, view, ops, nullptr);
        double start = seconds();
        if (target_->softwareDrawing) {
            SDL_RenderFlush(target_->renderer);
            SDL_UpdateWindowSurface(target_->window);
        } else {
            SDL_RenderPresent(target_->renderer);
        }
        presentSeconds_ += seconds() - start;
    } else {
        std::vector<SDL_Rect> areas = changedAreas(ops, view);
        // All parts at once where the program draws them itself, else one by one.
        SDL_Surface* screen = handSurface();
        if (!areas.empty() && !(screen && paintByHand(screen, frame, view, ops, areas.data(), static_cast<int>(areas.size()))))
            for (const SDL_Rect& area : areas) paint(frame, view, ops, &area);
        double start = seconds();
        SDL_RenderFlush(target_->renderer);
        if (!areas.empty() && target_->handsOff)
            target_->handoff.start(target_->window, std::move(areas));  // shown while the game goes on
        else if (!areas.empty())
            SDL_UpdateWindowSurfaceRects(target_->window, areas.data(), static_cast<int>(areas.size()));
        presentSeconds_ += seconds() - start;
    }
    presented_ = true;
    dropOldCopies();
    if (!prewarmed_) sprites_.prewarm(view.unitPixels);  // once the first frame is out
    prewarmed_ = true;
    shown_ = std::move(ops);
}

bool SdlRenderer::screenshot(const DrawList& frame, const std::string& pngPath) {
    if (!target_->surface) {
        // A window draws its screenshots offscreen, at the screen's size times the density.
        RenderConfig shot = config_;
        shot.referenceWidth = frame.screenWidth;
        shot.referenceHeight = frame.screenHeight;
        shot.outputWidth = shot.outputHeight = 0;
        offscreen_ = makeOffscreenRenderer(shot);
        return offscreen_->screenshot(frame, pngPath);
    }
    if (!target_->renderer) {
        logError("screenshot " + pngPath + ": no offscreen surface to draw into");
        return false;
    }
    draw(frame, true);
    SDL_RenderFlush(target_->renderer);
    // The file is closed here, not by IMG_SavePNG, which ignores a failed close: that is where a
    // full disk shows.
    SDL_RWops* out = SDL_RWFromFile(pngPath.c_str(), "wb");
    bool saved = out && img().SavePNG_RW && img().SavePNG_RW(target_->surface, out, 0) == 0;
    if (out && SDL_RWclose(out) != 0) saved = false;
    if (!saved) {
        logError("screenshot " + pngPath + ": " + SDL_GetError());
        std::error_code ec;
        if (out && std::filesystem::is_regular_file(pngPath, ec)) std::filesystem::remove(pngPath, ec);
        return false;
    }
    return true;
}

std::unique_ptr<SdlRenderer> makeOffscreenRenderer(const RenderConfig& config) {
    auto target = std::make_shared<Target>();
    float density = config.density > 0 ? config.density : 1.0f;
    const bool sized = config.outputWidth > 0 && config.outputHeight > 0;
    const int outputWidth = sized ? config.outputWidth : config.referenceWidth;
    const int outputHeight = sized ? config.outputHeight : config.referenceHeight;
    int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(outputWidth) * density)));
    int height = std::max(1, static_cast<int>(std::lround(static_cast<float>(outputHeight) * density)));
    target->referenceWidth = config.referenceWidth;
    target->referenceHeight = config.referenceHeight;
    target->softwareDrawing = true;
    target->surface = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (target->surface) target->renderer = SDL_CreateSoftwareRenderer(target->surface);
    if (!target->renderer)
        logError("offscreen drawing: cannot make a " + std::to_string(width) + " x " + std::to_string(height) +
                 " surface: " + SDL_GetError());
    return std::make_unique<SdlRenderer>(std::move(target), config);
}

}  // namespace engine::backends::sdl

namespace engine::backends {

std::unique_ptr<Renderer> createOffscreenRenderer(const RenderConfig& config) {
    return sdl::makeOffscreenRenderer(config);
}

}  // namespace engine::backends
