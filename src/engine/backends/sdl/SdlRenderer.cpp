// The window renderer: presenting, drawing, screenshots, and the textures it owns (see SdlRenderer.h).
#include "SdlRenderer.h"

#include "ArtLibraries.h"

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

namespace engine::backends::sdl {
namespace {

// Rasters and texts not drawn for this many frames are freed (checked once a second or so).
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kEvictEvery = 60;

double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

SdlRenderer::SdlRenderer(std::shared_ptr<Target> target, RenderConfig config)
    : target_(std::move(target)),
      config_(std::move(config)),
      sprites_(target_->renderer, config_.sprites),
      texts_(target_->renderer, config_.fontPath),
      gatherer_(*target_, sprites_, texts_) {
#ifdef __GLIBC__
    // Rasters and copies of 128 KB and more are mapped on their own, so that freeing one gives its
    // memory back at once (by default the heap grows its limit after such a free and keeps them).
    static const bool tuned = mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0;
    (void)tuned;
#endif
}

SdlRenderer::~SdlRenderer() = default;

FrameView SdlRenderer::viewOf(const DrawList& frame) const {
    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(target_->renderer, &outputWidth, &outputHeight);
    FrameView view = FrameView::of(frame, outputWidth, outputHeight, config_.referenceWidth, config_.referenceHeight);
    target_->referenceWidth = frame.screenWidth > 0 ? frame.screenWidth : config_.referenceWidth;
    target_->referenceHeight = frame.screenHeight > 0 ? frame.screenHeight : config_.referenceHeight;
    return view;
}

// ---------------------------------------------------------------- drawing through SDL

void SdlRenderer::drawOp(const DrawOp& op) {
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

void SdlRenderer::paint(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops,
                        const SDL_Rect* area) {
    SDL_Renderer* r = target_->renderer;
    SDL_Surface* screen = handSurface();
    if (screen) {
        SDL_RenderFlush(r);  // what SDL was given before goes first
        if (hand_.paint(screen, frame.clearColor, view, ops, area, area ? 1 : 0, frame_, pixelsDrawn_)) return;
    }
    const SDL_Rect clip = area ? *area : view.layout;
    auto draw = [&](const DrawOp& op) {
        if (screen && op.pixels) {
            SDL_RenderFlush(r);
            hand_.blendOne(screen, clip, op, view, frame_);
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
        for (const DrawOp& op : ops) draw(op);
        pixelsDrawn_ += static_cast<long long>(view.outputWidth) * view.outputHeight;
    } else {
        SDL_RenderSetClipRect(r, area);
        SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a));
        SDL_RenderFillRect(r, area);
        for (const DrawOp& op : ops)
            if (overlaps(op.bounds(), *area)) draw(op);
        pixelsDrawn_ += static_cast<long long>(area->w) * area->h;
    }
    SDL_RenderSetClipRect(r, nullptr);
}

// ---------------------------------------------------------------- memory

void SdlRenderer::dropOldCopies() {
    const std::size_t screen = static_cast<std::size_t>(shownWidth_ > 0 ? shownWidth_ : 480) *
                               static_cast<std::size_t>(shownHeight_ > 0 ? shownHeight_ : 800);
    hand_.dropOldCopies(frame_, screen);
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

// ---------------------------------------------------------------- frames

void SdlRenderer::draw(const DrawList& frame, bool complete) {
    target_->handoff.finish();  // the window's memory is drawn into again
    if (!target_->renderer) return;
    if (target_->texturesLost) {
        sprites_.clear();
        texts_.clear();
        target_->texturesLost = false;
    }
    ++frame_;
    FrameView view = viewOf(frame);
    std::vector<DrawOp> ops;
    gatherer_.gather(frame, view, frame_, ops, complete);
    pixelsDrawn_ = 0;
    paint(frame, view, ops, nullptr);
    dropOldCopies();
    evictNow();
}

bool SdlRenderer::standsStill(const DrawList& frame, const FrameView& view) {
    if (!still_ || target_->redrawAll || view.outputWidth != shownWidth_ || view.outputHeight != shownHeight_)
        return false;
    sprites_.pickUp();
    return sprites_.handedBack() == stillHandedBack_ && sameList(frame, *still_);
}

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
    const FrameView view = viewOf(frame);
    if (standsStill(frame, view)) return;
    still_.reset();
    ++frame_;
    std::vector<DrawOp> ops;
    gatherer_.gather(frame, view, frame_, ops);
    const bool whole = target_->redrawAll || view.outputWidth != shownWidth_ || view.outputHeight != shownHeight_;
    target_->redrawAll = false;
    shownWidth_ = view.outputWidth;
    shownHeight_ = view.outputHeight;
    evictNow();

    if (!whole && ops == shown_) {
        if (!gatherer_.waiting() && !gatherer_.standIn()) still_ = frame, stillHandedBack_ = sprites_.handedBack();
        return;
    }
    if (!target_->softwareDrawing || whole) showWhole(frame, view, ops);
    else showChanged(frame, view, ops);
    presented_ = true;
    dropOldCopies();
    if (!prewarmed_) sprites_.prewarm(view.unitPixels);  // once the first frame is out
    prewarmed_ = true;
    shown_ = std::move(ops);
}

void SdlRenderer::showWhole(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops) {
    paint(frame, view, ops, nullptr);
    const double start = seconds();
    if (target_->softwareDrawing) {
        SDL_RenderFlush(target_->renderer);
        SDL_UpdateWindowSurface(target_->window);
    } else {
        SDL_RenderPresent(target_->renderer);
    }
    presentSeconds_ += seconds() - start;
}

void SdlRenderer::showChanged(const DrawList& frame, const FrameView& view, const std::vector<DrawOp>& ops) {
    std::vector<SDL_Rect> areas = changedAreas(shown_, ops, view.layout);
    // All parts at once where the program draws them itself, else one by one.
    if (!areas.empty()) {
        SDL_Surface* screen = handSurface();
        if (screen) SDL_RenderFlush(target_->renderer);
        if (!(screen && hand_.paint(screen, frame.clearColor, view, ops, areas.data(), static_cast<int>(areas.size()),
                                    frame_, pixelsDrawn_)))
            for (const SDL_Rect& area : areas) paint(frame, view, ops, &area);
    }
    const double start = seconds();
    SDL_RenderFlush(target_->renderer);
    if (!areas.empty() && target_->handsOff)
        target_->handoff.start(target_->window, std::move(areas));  // shown while the game goes on
    else if (!areas.empty())
        SDL_UpdateWindowSurfaceRects(target_->window, areas.data(), static_cast<int>(areas.size()));
    presentSeconds_ += seconds() - start;
}

bool SdlRenderer::screenshot(const DrawList& frame, const std::string& pngPath) {
    if (target_->window) {
        // A window draws its screenshots offscreen, at the screen's size times the density.
        RenderConfig shot = config_;
        shot.referenceWidth = frame.screenWidth;
        shot.referenceHeight = frame.screenHeight;
        shot.outputWidth = shot.outputHeight = 0;
        offscreen_ = makeOffscreenRenderer(shot);
        return offscreen_->screenshot(frame, pngPath);
    }
    if (!target_->surface || !target_->renderer) {  // it could not be made (see makeOffscreenRenderer)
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
