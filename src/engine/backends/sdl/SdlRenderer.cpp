#include "SdlRenderer.h"

#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace engine::backends::sdl {
namespace {

// Rasters and texts not drawn for this many frames are freed (checked once a second or so).
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kEvictEvery = 60;

}  // namespace

SdlRenderer::SdlRenderer(std::shared_ptr<Target> target, RenderConfig config)
    : target_(std::move(target)),
      config_(std::move(config)),
      sprites_(target_->renderer, config_.sprites),
      texts_(target_->renderer, config_.fontPath) {}

SdlRenderer::~SdlRenderer() = default;

SDL_FPoint SdlRenderer::View::toOutput(const Vec2& world) const {
    float x = halfWidth + (world.x - camera.x) * referenceUnit;
    float y = halfHeight - (world.y - camera.y) * referenceUnit;  // world y is up, pixels go down
    return {box.toOutputX(x), box.toOutputY(y)};
}

void SdlRenderer::tint(SDL_Texture* texture, const Color& color) {
    SDL_SetTextureColorMod(texture, channel(color.r), channel(color.g), channel(color.b));
    SDL_SetTextureAlphaMod(texture, channel(color.a));
}

void SdlRenderer::draw(const DrawList& frame) {
    SDL_Renderer* r = target_->renderer;
    if (!r) return;
    if (target_->texturesLost) {
        sprites_.clear();
        texts_.clear();
        target_->texturesLost = false;
    }
    ++frame_;

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(r, &outputWidth, &outputHeight);
    int refWidth = frame.screenWidth > 0 ? frame.screenWidth : config_.referenceWidth;
    int refHeight = frame.screenHeight > 0 ? frame.screenHeight : config_.referenceHeight;
    target_->referenceWidth = refWidth;
    target_->referenceHeight = refHeight;

    View view;
    view.box = Letterbox::fit(outputWidth, outputHeight, refWidth, refHeight);
    view.layout = {view.box.offsetX, view.box.offsetY, view.box.width, view.box.height};
    view.referenceUnit = frame.orthographicSize > 0 ? static_cast<float>(refHeight) / (2 * frame.orthographicSize)
                                                    : static_cast<float>(refHeight) / 10.0f;
    view.unitPixels = view.referenceUnit * view.box.scale;
    view.camera = frame.cameraPosition;
    view.halfWidth = static_cast<float>(refWidth) * 0.5f;
    view.halfHeight = static_cast<float>(refHeight) * 0.5f;

    // Bars in a darker shade of the scene's background, then the background itself.
    const Color& bg = frame.clearColor;
    SDL_RenderSetClipRect(r, nullptr);
    SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(r, channel(bg.r * 0.4f), channel(bg.g * 0.4f), channel(bg.b * 0.4f), 255);
    SDL_RenderClear(r);
    SDL_SetRenderDrawColor(r, channel(bg.r), channel(bg.g), channel(bg.b), channel(bg.a));
    SDL_RenderFillRect(r, &view.layout);

    SDL_RenderSetClipRect(r, &view.layout);
    for (const DrawItem& item : frame.items) {
        if (item.kind == DrawItem::Kind::Sprite) drawSprite(item, view);
        else drawText(item, view);
    }
    for (const OverlayItem& item : frame.overlay) drawOverlay(item, view);
    SDL_RenderSetClipRect(r, nullptr);

    if (frame_ % kEvictEvery == 0 && frame_ > kKeepFrames) {
        sprites_.evictUnusedSince(frame_ - kKeepFrames);
        texts_.evictUnusedSince(frame_ - kKeepFrames);
    }
}

void SdlRenderer::drawSprite(const DrawItem& item, const View& view) {
    float width = std::fabs(item.size.x) * view.unitPixels;
    float height = std::fabs(item.size.y) * view.unitPixels;
    if (!(width >= 0.5f && height >= 0.5f) || !(item.color.a > 0)) return;
    SDL_FPoint centre = view.toOutput(item.center);
    float reach = 0.5f * std::hypot(width, height);
    const SDL_FRect clip{static_cast<float>(view.layout.x), static_cast<float>(view.layout.y),
                         static_cast<float>(view.layout.w), static_cast<float>(view.layout.h)};
    if (centre.x + reach < clip.x || centre.x - reach > clip.x + clip.w || centre.y + reach < clip.y ||
        centre.y - reach > clip.y + clip.h)
        return;  // entirely outside the layout
    SDL_Texture* texture = sprites_.get(item.sprite, width, height, frame_);
    if (!texture) return;
    tint(texture, item.color);
    SDL_FRect dst{centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
    int flip = (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    // World rotation is counter-clockwise with y up; SDL turns clockwise with y down.
    SDL_RenderCopyExF(target_->renderer, texture, nullptr, &dst, -item.rotation, nullptr,
                      static_cast<SDL_RendererFlip>(flip));
}

void SdlRenderer::drawText(const DrawItem& item, const View& view) {
    float linePixels = std::fabs(item.size.y) * view.unitPixels;
    if (item.text.empty() || !(linePixels >= 1.0f) || !(item.color.a > 0)) return;
    const TextTextures::Text* text = texts_.get(item.text, linePixels, item.align, frame_);
    if (!text) return;
    float scale = linePixels / text->lineHeight;
    float width = static_cast<float>(text->width) * scale;
    float height = static_cast<float>(text->height) * scale;
    SDL_FPoint anchor = view.toOutput(item.center);
    float left = item.align < 0 ? anchor.x : item.align > 0 ? anchor.x - width : anchor.x - width * 0.5f;
    SDL_FRect dst{left, anchor.y - height * 0.5f, width, height};
    SDL_FPoint pivot{anchor.x - left, height * 0.5f};
    tint(text->texture, item.color);
    SDL_RenderCopyExF(target_->renderer, text->texture, nullptr, &dst, -item.rotation, &pivot, SDL_FLIP_NONE);
}

void SdlRenderer::drawOverlay(const OverlayItem& item, const View& view) {
    SDL_FRect dst{view.box.toOutputX(item.x), view.box.toOutputY(item.y), item.w * view.box.scale,
                  item.h * view.box.scale};
    if (!(dst.w > 0 && dst.h > 0) || !(item.color.a > 0)) return;
    if (item.sprite.empty()) {
        SDL_SetRenderDrawBlendMode(target_->renderer, SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(target_->renderer, channel(item.color.r), channel(item.color.g),
                               channel(item.color.b), channel(item.color.a));
        SDL_RenderFillRectF(target_->renderer, &dst);
        return;
    }
    SDL_Texture* texture = sprites_.get(item.sprite, dst.w, dst.h, frame_);
    if (!texture) return;
    tint(texture, item.color);
    SDL_RenderCopyF(target_->renderer, texture, nullptr, &dst);
}

void SdlRenderer::present(const DrawList& frame) {
    draw(frame);
    if (!target_->renderer) return;
    if (target_->window) SDL_RenderPresent(target_->renderer);
    else SDL_RenderFlush(target_->renderer);
}

bool SdlRenderer::screenshot(const DrawList& frame, const std::string& pngPath) {
    if (!target_->surface) {
        // A window draws its screenshots offscreen, at the reference size times the density.
        if (!offscreen_) offscreen_ = makeOffscreenRenderer(config_);
        return offscreen_->screenshot(frame, pngPath);
    }
    if (!target_->renderer) {
        logError("screenshot " + pngPath + ": no offscreen surface to draw into");
        return false;
    }
    draw(frame);
    SDL_RenderFlush(target_->renderer);
    // The file is closed here, not by IMG_SavePNG, which ignores a failed close: that is where a
    // full disk shows.
    SDL_RWops* out = SDL_RWFromFile(pngPath.c_str(), "wb");
    bool saved = out && IMG_SavePNG_RW(target_->surface, out, 0) == 0;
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
    int width = std::max(1, static_cast<int>(std::lround(static_cast<float>(config.referenceWidth) * density)));
    int height = std::max(1, static_cast<int>(std::lround(static_cast<float>(config.referenceHeight) * density)));
    target->referenceWidth = config.referenceWidth;
    target->referenceHeight = config.referenceHeight;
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
