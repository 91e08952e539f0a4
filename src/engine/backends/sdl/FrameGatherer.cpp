// A frame's draw list turned into draw operations (see FrameGatherer.h).
#include "FrameGatherer.h"

#include <algorithm>
#include <cmath>

namespace engine::backends::sdl {

void FrameGatherer::gather(const DrawList& frame, const FrameView& view, std::uint64_t frameNumber,
                           std::vector<DrawOp>& ops, bool complete) {
    frame_ = frameNumber;
    standIn_ = false;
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

void FrameGatherer::collect(const DrawList& frame, const FrameView& view, std::vector<DrawOp>& ops) {
    // The overlay first: a flat rectangle over the whole output at full opacity (a fade at its
    // darkest) hides everything drawn before it, and the frame then waits for none of their rasters.
    std::vector<DrawOp> front;
    for (const OverlayItem& item : frame.overlay) addOverlay(item, view, front);
    if (waiting_) return;  // gathered again once the overlay's own rasters are made
    auto hidesAll = [&view](const DrawOp& op) { return !op.texture && op.color.a == 255 && view.coversOutput(op.dst); };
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
        std::vector<DrawOp> hidden;
        for (const DrawItem& item : frame.items)
            if (item.kind == DrawItem::Kind::Sprite) addSprite(item, view, hidden);
        waiting_ = false;
        standIn_ = stoodIn;
        ops.insert(ops.end(), std::prev(cover.base()), front.end());
    }
    if (!frame.caption.empty()) addCaption(frame.caption, view, ops);
}

void FrameGatherer::addSprite(const DrawItem& item, const FrameView& view, std::vector<DrawOp>& ops) {
    float width = std::fabs(item.size.x) * view.unitPixels;
    float height = std::fabs(item.size.y) * view.unitPixels;
    if (!(width >= 0.5f && height >= 0.5f) || !(item.color.a > 0)) return;
    SDL_FPoint centre = view.toOutput(item.center);
    float reach = 0.5f * std::hypot(width, height);
    const SDL_Rect& clip = view.layout;
    if (centre.x + reach < clip.x || centre.x - reach > clip.x + clip.w || centre.y + reach < clip.y ||
        centre.y - reach > clip.y + clip.h)
        return;  // entirely outside the layout

    DrawOp op;
    op.flip = (item.size.x < 0 ? SDL_FLIP_HORIZONTAL : 0) | (item.size.y < 0 ? SDL_FLIP_VERTICAL : 0);
    op.angle = -item.rotation;  // world rotation is counter-clockwise with y up; SDL turns clockwise, y down
    op.color = {channel(item.color.r), channel(item.color.g), channel(item.color.b), channel(item.color.a)};
    if (solidFill(item.sprite, op)) {
        op.dst = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
        if (target_.softwareDrawing && op.angle == 0)
            op.dst = {std::round(op.dst.x), std::round(op.dst.y), std::round(op.dst.x + width) - std::round(op.dst.x),
                      std::round(op.dst.y + height) - std::round(op.dst.y)};
    } else if (target_.softwareDrawing) {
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

bool FrameGatherer::solidFill(const std::string& sprite, DrawOp& op) const {
    SDL_Color c;
    if (!sprites_.solid(sprite, c)) return false;
    auto times = [](Uint8 a, Uint8 b) { return static_cast<Uint8>((a * b + 127) / 255); };
    op.color = {times(op.color.r, c.r), times(op.color.g, c.g), times(op.color.b, c.b), times(op.color.a, c.a)};
    op.flip = 0;
    return true;
}

bool FrameGatherer::usable(const SpriteTextures::Texture& t, DrawOp& op) {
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

void FrameGatherer::addText(const DrawItem& item, const FrameView& view, std::vector<DrawOp>& ops) {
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
    if (target_.softwareDrawing && std::fabs(scale - 1.0f) < 0.06f) scale = 1.0f;
    if (room > 0) scale = std::min(scale, room / static_cast<float>(text->width));  // a smaller size's hinting
    float width = static_cast<float>(text->width) * scale;
    float height = static_cast<float>(text->height) * scale;
    SDL_FPoint anchor = view.toOutput(item.center);
    float left = item.align < 0 ? anchor.x : item.align > 0 ? anchor.x - width : anchor.x - width * 0.5f;
    float top = anchor.y - height * 0.5f;
    if (scale == 1.0f) left = std::round(left), top = std::round(top);
    if (target_.softwareDrawing && item.rotation == 0) {
        // Where SDL's software renderer puts a scaled copy: corner and size cut to whole pixels.
        // Drawn by hand, the text keeps that place.
        width = static_cast<float>(static_cast<int>(width)), height = static_cast<float>(static_cast<int>(height));
        left = static_cast<float>(static_cast<int>(left)), top = static_cast<float>(static_cast<int>(top));
        if (width < 1 || height < 1) return;
    }
    DrawOp op;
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

void FrameGatherer::addOverlay(const OverlayItem& item, const FrameView& view, std::vector<DrawOp>& ops) {
    SDL_FRect dst{view.box.toOutputX(item.x), view.box.toOutputY(item.y), item.w * view.box.scale,
                  item.h * view.box.scale};
    if (!(dst.w > 0 && dst.h > 0) || !(item.color.a > 0)) return;
    DrawOp op;
    op.color = {channel(item.color.r), channel(item.color.g), channel(item.color.b), channel(item.color.a)};
    op.dst = dst;
    // An opaque overlay over the whole output may hide the frame (see collect): whether its art is
    // flat is found out before a raster of its size is asked for.
    SDL_Color flat;
    if (!item.sprite.empty() && op.color.a == 255 && view.coversOutput(dst)) sprites_.solidNow(item.sprite, flat);
    if (!item.sprite.empty() && !solidFill(item.sprite, op)) {
        SpriteTextures::Texture t =
            target_.softwareDrawing
                ? sprites_.exact(item.sprite, std::max(1, static_cast<int>(std::lround(dst.w))),
                                 std::max(1, static_cast<int>(std::lround(dst.h))), frame_)
                : sprites_.covering(item.sprite, dst.w, dst.h, frame_);
        if (!usable(t, op)) return;
    }
    ops.push_back(op);
}

void FrameGatherer::addCaption(const std::string& caption, const FrameView& view, std::vector<DrawOp>& ops) {
    // The frame figures: small light lines on a dark plate in the layout's top-left corner.
    float linePixels = std::max(10.0f, 13.0f * view.box.scale);
    const TextTextures::Text* text = texts_.get(caption, linePixels, -1, frame_);
    if (!text) return;
    float margin = std::round(4 * view.box.scale);
    DrawOp plate;
    plate.dst = {static_cast<float>(view.layout.x), static_cast<float>(view.layout.y),
                 static_cast<float>(text->width) + 2 * margin, static_cast<float>(text->height) + 2 * margin};
    plate.color = {0, 0, 0, 190};
    ops.push_back(plate);
    DrawOp line;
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
}  // namespace engine::backends::sdl
