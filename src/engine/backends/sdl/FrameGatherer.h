#pragma once
// Turns a frame's draw list into the DrawOps that show it: sprites through the camera, text labels,
// the overlay in screen pixels and the caption of frame figures. It asks the sprite rasters and
// texts the frame needs; drawn in software, a sprite is a plain copy of a raster of exactly its
// pixels wherever that raster exists, and flat art is a filled rectangle.
#include <cstdint>
#include <string>
#include <vector>

#include "FrameOps.h"
#include "SdlTarget.h"
#include "SpriteTextures.h"
#include "TextTextures.h"

namespace engine::backends::sdl {

class FrameGatherer {
public:
    FrameGatherer(const Target& target, SpriteTextures& sprites, TextTextures& texts)
        : target_(target), sprites_(sprites), texts_(texts) {}

    // The ops of `frame`, the `frameNumber`th drawn. Sprites with no raster yet are waited for (all
    // at once, made side by side); `complete`: every sprite from its own raster, waiting as long as
    // that takes (screenshots).
    void gather(const DrawList& frame, const FrameView& view, std::uint64_t frameNumber, std::vector<DrawOp>& ops,
                bool complete = false);
    // Of the last gather: a sprite still had no raster (the frame is drawn again once it has), or
    // was drawn from another size's raster.
    bool waiting() const { return waiting_; }
    bool standIn() const { return standIn_; }

private:
    void collect(const DrawList& frame, const FrameView& view, std::vector<DrawOp>& ops);
    bool usable(const SpriteTextures::Texture& t, DrawOp& op);
    bool solidFill(const std::string& sprite, DrawOp& op) const;  // flat art: a rectangle of its colour
    void addSprite(const DrawItem& item, const FrameView& view, std::vector<DrawOp>& ops);
    void addText(const DrawItem& item, const FrameView& view, std::vector<DrawOp>& ops);
    void addOverlay(const OverlayItem& item, const FrameView& view, std::vector<DrawOp>& ops);
    void addCaption(const std::string& caption, const FrameView& view, std::vector<DrawOp>& ops);

    const Target& target_;
    SpriteTextures& sprites_;
    TextTextures& texts_;
    std::uint64_t frame_ = 0;
    bool waiting_ = false;
    bool standIn_ = false;
};

}  // namespace engine::backends::sdl
