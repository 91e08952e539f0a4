// Scaled, turned and flipped copies of sprites and their memory (see CopyCache.h).
#include "CopyCache.h"

#include <algorithm>
#include <cmath>

#include "PixelRows.h"

namespace engine::backends::sdl {

CopyCache::CopyKey CopyCache::keyOf(const DrawOp& op) {
    const SDL_FPoint pivot = op.angle != 0 ? op.turnedAbout() : SDL_FPoint{0, 0};
    return {op.serial, op.dst.w, op.dst.h, op.angle, pivot.x, pivot.y, op.flip};
}

void CopyCache::prepare(Copy& copy) {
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

void CopyCache::fillCopy(const PendingCopy& pending, int fromRow, int toRow) {
    Copy& copy = *pending.copy;
    const DrawOp& op = pending.source;
    const SDL_Rect& box = copy.box;
    if (toRow < 0) toRow = box.h;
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

std::optional<DrawOp> CopyCache::copyOf(const DrawOp& op, std::uint64_t frame, std::size_t outputPixels,
                                        std::vector<PendingCopy>* later) {
    const CopyKey key = keyOf(op);
    auto it = copies_.find(key);
    if (it == copies_.end()) {
        Copy copy;
        copy.fractionX = op.dst.x - std::floor(op.dst.x);
        copy.fractionY = op.dst.y - std::floor(op.dst.y);
        DrawOp local = op;
        local.dst.x = copy.fractionX;
        local.dst.y = copy.fractionY;
        const SDL_Rect box = local.bounds();
        const std::size_t bytes = static_cast<std::size_t>(box.w) * static_cast<std::size_t>(box.h) * 4;
        if (copyBytes_ + bytes > outputPixels * 8) return std::nullopt;  // two screens
        copy.box = box;
        copy.pixels = spareFor(static_cast<std::size_t>(box.w) * box.h);  // where it stays: see `placed`
        copyBytes_ += bytes;
        it = copies_.emplace(key, std::move(copy)).first;
        prepare(it->second);
        const PendingCopy pending{&it->second, op, local.dst};
        if (later) later->push_back(pending);
        else fillCopy(pending);
    }
    Copy& copy = it->second;
    copy.frame = frame;
    DrawOp placed = op;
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

void CopyCache::keepFor(const DrawOp& op, std::uint64_t frame) {
    if (auto it = copies_.find(keyOf(op)); it != copies_.end()) it->second.frame = frame;
}

CopyCache::Pixels CopyCache::spareFor(std::size_t pixels) {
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

void CopyCache::dropOld(std::uint64_t frame, std::size_t screenPixels, bool trim) {
    // Spares of up to a quarter of a screen's worth of pixels are enough for the copies of growing
    // effects to reuse; more would only sit in memory. Within a frame, before its new copies are
    // made, all of them are kept for those.
    for (auto it = copies_.begin(); it != copies_.end();) {
        if (it->second.frame == frame) {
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
    while (!spare_.empty() && spareBytes_ > screenPixels) {  // bytes against pixels: a quarter
        spareBytes_ -= spare_.back().capacity * 4;
        spare_.pop_back();
    }
}

}  // namespace engine::backends::sdl
