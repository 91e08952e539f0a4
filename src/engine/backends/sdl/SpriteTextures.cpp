#include "SpriteTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Letterbox.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

bool isVectorFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, const SpriteLibrary* library)
    : renderer_(renderer), library_(library) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : 4096,
                             info.max_texture_height > 0 ? info.max_texture_height : 4096);
        maxTextureSize_ = std::min(limit, 4096);
    }
}

SpriteTextures::~SpriteTextures() { clear(); }

void SpriteTextures::clear() {
    for (auto& [path, file] : files_)
        for (auto& [width, raster] : file.rasters) SDL_DestroyTexture(raster.texture);
    for (auto& [path, file] : files_) file.rasters.clear();
}

std::size_t SpriteTextures::rasterCount() const {
    std::size_t n = 0;
    for (auto& [path, file] : files_) n += file.rasters.size();
    return n;
}

void SpriteTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto& [path, file] : files_) {
        for (auto it = file.rasters.begin(); it != file.rasters.end();) {
            if (it->second.lastUsed < frame) {
                SDL_DestroyTexture(it->second.texture);
                it = file.rasters.erase(it);
            } else {
                ++it;
            }
        }
    }
}

void SpriteTextures::report(const std::string& name, const std::string& path, const std::string& why) {
    if (!reported_.insert(name).second) return;
    logError("sprite \"" + name + "\"" + (path.empty() ? "" : " (" + path + ")") + ": " + why +
             "; it is not drawn");
}

SDL_Surface* SpriteTextures::rasterise(const File& file, int width, int height) const {
    SDL_RWops* rw = SDL_RWFromConstMem(file.source.data(), static_cast<int>(file.source.size()));
    if (!rw) return nullptr;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}

SDL_Texture* SpriteTextures::upload(SDL_Surface* surface) const {
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer_, surface);
    SDL_FreeSurface(surface);
    if (!texture) return nullptr;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    return texture;
}

SDL_Texture* SpriteTextures::get(const std::string& name, float width, float height, std::uint64_t frame) {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info) {
        report(name, "", "not in the sprite library");
        return nullptr;
    }
    File& file = files_[info->file];
    if (file.failed) {
        report(name, info->file, "its file could not be loaded");
        return nullptr;
    }
    if (!file.loaded) {
        file.loaded = true;
        file.vector = isVectorFile(info->file);
        if (file.vector) {
            std::ifstream in(info->file, std::ios::binary);
            std::ostringstream text;
            if (in) text << in.rdbuf();
            if (!in || text.str().empty()) {
                file.failed = true;
                report(name, info->file, "cannot read the file");
                return nullptr;
            }
            file.source = text.str();
        }
    }

    if (!file.vector) {
        Raster& raster = file.rasters[0];
        if (!raster.texture) {
            SDL_Surface* surface = IMG_Load(info->file.c_str());
            if (surface) raster.texture = upload(surface);
            if (!raster.texture) {
                file.failed = true;
                file.rasters.erase(0);
                report(name, info->file, std::string("cannot load the image: ") + SDL_GetError());
                return nullptr;
            }
        }
        raster.lastUsed = frame;
        return raster.texture;
    }

    if (file.aspect <= 0) {
        // A first small raster tells the art's proportions, so later rasters can be made wide
        // enough for a sprite stretched in either direction.
        SDL_Surface* probe = rasterise(file, 256, 256);
        if (!probe || probe->w <= 0 || probe->h <= 0) {
            file.failed = true;
            report(name, info->file, std::string("cannot rasterise the SVG: ") + SDL_GetError());
            if (probe) SDL_FreeSurface(probe);
            return nullptr;
        }
        file.aspect = static_cast<float>(probe->w) / static_cast<float>(probe->h);
        SDL_FreeSurface(probe);
    }

    // Rasters are made by width (SDL_image keeps the art's proportions): wide enough to cover
    // the drawn size in both directions.
    int rasterWidth = rasterBucket(std::max(width, height * file.aspect));
    int widest = static_cast<int>(std::min<float>(static_cast<float>(maxTextureSize_),
                                                  static_cast<float>(maxTextureSize_) * file.aspect));
    rasterWidth = std::clamp(rasterWidth, 1, std::max(1, widest));

    Raster& raster = file.rasters[rasterWidth];
    if (!raster.texture) {
        SDL_Surface* surface = rasterise(file, rasterWidth, 0);
        if (surface) raster.texture = upload(surface);
        if (!raster.texture) {
            file.rasters.erase(rasterWidth);
            report(name, info->file,
                   "cannot make a " + std::to_string(rasterWidth) + " px raster: " + SDL_GetError());
            return nullptr;
        }
    }
    raster.lastUsed = frame;
    return raster.texture;
}

}  // namespace engine::backends::sdl
