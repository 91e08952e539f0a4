/*
 * Turns sprite names into GL textures, keeping for each art file a set of rasters keyed by width.
 * A draw goes through get(), which finds the sprite in the library, waits in read() until the
 * browser knows the art's proportions, then returns a raster of the right width, borrows a near
 * one or has a new one made. Sprites made from pixels branch off to pixels() instead. The frame
 * number given to get() is stamped on the raster it returns, and evictUnusedSince() frees rasters
 * by that stamp.
 */
#include "SpriteTextures.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "../Letterbox.h"
#include "Browser.h"

namespace engine::backends::web {

SpriteTextures::SpriteTextures(const SpriteLibrary* library) : library_(library) {}

SpriteTextures::~SpriteTextures() {
    for (auto& [path, file] : files_)
        for (auto& [width, raster] : file.rasters) glDeleteTextures(1, &raster.texture);
}

void SpriteTextures::prepareAll() {
    if (!library_) return;
    for (const auto& [name, info] : library_->all()) {
        if (info.fromPixels) continue;
        File& file = files_[info.file];
        // Several sprites may share one file, so the flag keeps the browser from being asked
        // twice; read() sets the same flag for files first met later.
        if (file.prepared) continue;
        file.prepared = true;
        lodestar_image_prepare(info.file.c_str());
    }
}

std::size_t SpriteTextures::bytes() const {
    std::size_t total = 0;
    for (const auto& [path, file] : files_)
        for (const auto& [width, raster] : file.rasters) total += raster.bytes;
    return total;
}

// The texture names went with the lost context, so they are dropped without glDeleteTextures. The
// proportions stay known, and with no raster left to borrow the next get() makes one at once.
void SpriteTextures::forgetTextures() {
    for (auto& [path, file] : files_) file.rasters.clear();
}

void SpriteTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto& [path, file] : files_) {
        for (auto it = file.rasters.begin(); it != file.rasters.end();) {
            // A raster stamped with exactly this frame stays. The file's entry outlives its last
            // raster, so its proportions need not be learnt again.
            if (it->second.lastUsed < frame) {
                glDeleteTextures(1, &it->second.texture);
                it = file.rasters.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SpriteTextures::report(const std::string& name, const std::string& path, const std::string& why) {
    if (!reported_.insert(name).second) return;
    std::cerr << "[error] sprite \"" << name << "\"" << (path.empty() ? "" : " (" + path + ")") << ": " << why
              << "; it is not drawn\n";
}

// Pixels made at run time (a downloaded icon): one texture, while their owner keeps them.
GLuint SpriteTextures::pixels(File& file, const SpriteInfo& info, std::uint64_t frame) {
    std::shared_ptr<const Image> image = info.image.lock();
    // The owner has let the pixels go, so the texture made from them is freed here, on the next
    // draw.
    if (!image) {
        for (auto& [width, raster] : file.rasters) glDeleteTextures(1, &raster.texture);
        file.rasters.clear();
        return 0;
    }
    // Key 0 cannot clash with rasters of art files, whose widths are at least 1.
    Raster& raster = file.rasters[0];
    if (!raster.texture) {
        glGenTextures(1, &raster.texture);
        glBindTexture(GL_TEXTURE_2D, raster.texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     image->rgba.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        raster.bytes = image->rgba.size();
    }
    raster.lastUsed = frame;
    return raster.texture;
}

bool SpriteTextures::read(File& file, const std::string& name, const SpriteInfo& info) {
    if (file.failed) return false;
    // A positive aspect doubles as the mark that the file has been read, for example 2 for art of
    // 200 x 100.
    if (file.aspect > 0) return true;
    if (!file.prepared) {
        file.prepared = true;
        lodestar_image_prepare(info.file.c_str());
    }
    int w = 0, h = 0;
    char why[128] = {};
    int state = lodestar_image_size(info.file.c_str(), &w, &h, why);
    if (state == 0) return false;  // still being read, or its data package still on its way
    if (state < 0) {
        file.failed = true;
        report(name, info.file, why);
        return false;
    }
    file.aspect = static_cast<float>(w) / static_cast<float>(h);
    return true;
}

bool SpriteTextures::solid(const std::string& name) {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info || info->fromPixels) return false;
    File& file = files_[info->file];
    if (!read(file, name, *info)) return false;
    // An answer of -1 leaves the field negative, so the browser is asked again next time; 0 or 1
    // is kept for good.
    if (file.solid < 0) file.solid = lodestar_image_solid(info->file.c_str());
    return file.solid == 1;
}

GLuint SpriteTextures::get(const std::string& name, float width, float height, std::uint64_t frame) {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info) {
        report(name, "", "not in the sprite library");
        return 0;
    }
    File& file = files_[info->file];
    if (file.failed) return 0;
    if (info->fromPixels) return pixels(file, *info, frame);
    if (!read(file, name, *info)) {
        // read() also returns false on failure, and a failed file must not count as waiting, since
        // it will never arrive.
        if (!file.failed) ++waiting_;
        return 0;
    }

    // Rasters keep the art's proportions and are wide enough to cover the drawn size both ways.
    int rasterWidth = rasterBucket(std::max(width, height * file.aspect));
    // The height must fit the limit too: with a limit of 4096 and an aspect of 0.5 the width stops
    // at 2048, which makes the raster 4096 high.
    int widest = static_cast<int>(std::min<float>(static_cast<float>(maxTextureSize_),
                                                  static_cast<float>(maxTextureSize_) * file.aspect));
    rasterWidth = std::clamp(rasterWidth, 1, std::max(1, widest));
    // A new size is drawn from the nearest raster there is until it has stayed for a few frames: a
    // sprite that grows or pulses is not rasterised anew at every step of its way.
    if (!file.rasters.count(rasterWidth) && !file.rasters.empty()) {
        file.newWidthFrames = file.newWidth == rasterWidth ? file.newWidthFrames + 1 : 1;
        file.newWidth = rasterWidth;
        if (file.newWidthFrames < kSettleFrames) {
            auto nearest = file.rasters.lower_bound(rasterWidth);  // the smallest at least as wide, else the widest
            if (nearest == file.rasters.end()) nearest = std::prev(nearest);
            nearest->second.lastUsed = frame;
            ++standIns_;
            return nearest->second.texture;
        }
    }
    Raster& raster = file.rasters[rasterWidth];
    if (!raster.texture) {
        // Width 200 at an aspect of 3 gives 66.67, rounded to 67; very wide art still gets one
        // row.
        int rasterHeight = std::max(1, static_cast<int>(std::lround(static_cast<float>(rasterWidth) / file.aspect)));
        raster.texture = lodestar_image_texture(info->file.c_str(), rasterWidth, rasterHeight);
        raster.bytes = static_cast<std::size_t>(rasterWidth) * static_cast<std::size_t>(rasterHeight) * 4;
        if (!raster.texture) {
            // The lookup above inserted an empty entry, which goes again; the reference to it is
            // invalid from here on.
            file.rasters.erase(rasterWidth);
            file.failed = true;  // not tried again on every frame
            report(name, info->file, "cannot make a " + std::to_string(rasterWidth) + " px raster");
            return 0;
        }
    }
    raster.lastUsed = frame;
    return raster.texture;
}

}  // namespace engine::backends::web
