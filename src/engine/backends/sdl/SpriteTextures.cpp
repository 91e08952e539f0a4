#include "SpriteTextures.h"

#include <SDL_image.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "Letterbox.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

constexpr std::uint32_t kCoveringKey = 0x80000000u;

bool isVectorFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

std::uint32_t exactKey(int width, int height) {
    return static_cast<std::uint32_t>(width) << 16 | static_cast<std::uint32_t>(height);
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
    for (auto& [path, file] : files_) {
        for (auto& [key, raster] : file.rasters) SDL_DestroyTexture(raster.texture);
        file.rasters.clear();
        file.askedAt.clear();
    }
    bytes_ = 0;
}

std::size_t SpriteTextures::rasterCount() const {
    std::size_t n = 0;
    for (auto& [path, file] : files_) n += file.rasters.size();
    return n;
}

void SpriteTextures::drop(File& file, std::map<std::uint32_t, Raster>::iterator it) {
    SDL_DestroyTexture(it->second.texture);
    bytes_ -= static_cast<std::size_t>(it->second.width) * static_cast<std::size_t>(it->second.height) * 4;
    file.rasters.erase(it);
}

void SpriteTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto& [path, file] : files_) {
        for (auto it = file.rasters.begin(); it != file.rasters.end();) {
            auto next = std::next(it);
            if (it->second.lastUsed < frame) drop(file, it);
            it = next;
        }
        std::erase_if(file.askedAt, [frame](auto& entry) { return entry.second < frame; });
    }
}

void SpriteTextures::keepWithinBudget(std::uint64_t frame) {
    // The rasters not drawn for longest go first; those of this frame always stay.
    while (bytes_ > kBudgetBytes) {
        File* oldestFile = nullptr;
        std::map<std::uint32_t, Raster>::iterator oldest;
        for (auto& [path, file] : files_)
            for (auto it = file.rasters.begin(); it != file.rasters.end(); ++it)
                if (it->second.lastUsed < frame && (!oldestFile || it->second.lastUsed < oldest->second.lastUsed)) {
                    oldestFile = &file;
                    oldest = it;
                }
        if (!oldestFile) return;
        drop(*oldestFile, oldest);
    }
}

void SpriteTextures::report(const std::string& name, const std::string& path, const std::string& why) {
    if (!reported_.insert(name).second) return;
    logError("sprite \"" + name + "\"" + (path.empty() ? "" : " (" + path + ")") + ": " + why +
             "; it is not drawn");
}

SDL_Surface* SpriteTextures::rasterise(const File& file, int boxWidth, int boxHeight) {
    // Both sides are given, so the raster fits inside the box whatever proportions the art has.
    SDL_RWops* rw = SDL_RWFromConstMem(file.source.data(), static_cast<int>(file.source.size()));
    if (!rw) return nullptr;
    ++rasterised_;
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, std::clamp(boxWidth, 1, maxTextureSize_),
                                               std::clamp(boxHeight, 1, maxTextureSize_));
    SDL_RWclose(rw);
    if (surface && (surface->w <= 0 || surface->h <= 0)) {
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return surface;
}

SpriteTextures::Texture SpriteTextures::use(Raster& raster, std::uint64_t frame) const {
    raster.lastUsed = frame;
    return {raster.texture, raster.serial, raster.width, raster.height};
}

SpriteTextures::Texture SpriteTextures::keep(File& file, std::uint32_t key, SDL_Surface* surface,
                                             std::uint64_t frame) {
    // Rasters are kept in the window's own pixel layout, so that drawing them needs no conversion.
    SDL_Surface* converted = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                 ? surface
                                 : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_Texture* texture = converted ? SDL_CreateTextureFromSurface(renderer_, converted) : nullptr;
    if (converted && converted != surface) SDL_FreeSurface(converted);
    const int width = surface->w, height = surface->h;
    SDL_FreeSurface(surface);
    if (!texture) return {};
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    Raster& raster = file.rasters[key];
    raster.texture = texture;
    raster.serial = nextTextureSerial();
    raster.width = width;
    raster.height = height;
    bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    Texture t = use(raster, frame);
    keepWithinBudget(frame);
    return t;
}

SpriteTextures::File* SpriteTextures::file(const std::string& name) {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info) {
        report(name, "", "not in the sprite library");
        return nullptr;
    }
    File& file = files_[info->file];
    if (file.failed) {
        report(name, info->file, "its file could not be drawn");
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
            if (!learnAspect(name, info->file, file)) return nullptr;
        }
    }
    return &file;
}

SpriteTextures::Texture SpriteTextures::bitmap(const std::string& name, File& file, std::uint64_t frame) {
    if (auto it = file.rasters.find(0); it != file.rasters.end()) return use(it->second, frame);
    const std::string& path = library_->find(name)->file;
    SDL_Surface* surface = IMG_Load(path.c_str());
    Texture t = surface ? keep(file, 0, surface, frame) : Texture{};
    if (!t.texture) {
        file.failed = true;
        report(name, path, std::string("cannot load the image: ") + SDL_GetError());
    }
    return t;
}

bool SpriteTextures::learnAspect(const std::string& name, const std::string& path, File& file) {
    // A first small raster tells the art's proportions, so later rasters can be made to cover a
    // sprite stretched in either direction.
    SDL_Surface* probe = rasterise(file, 256, 256);
    if (!probe) {
        file.failed = true;
        report(name, path, std::string("cannot rasterise the SVG: ") + SDL_GetError());
        return false;
    }
    file.aspect = static_cast<float>(probe->w) / static_cast<float>(probe->h);
    SDL_FreeSurface(probe);
    return true;
}

SpriteTextures::Texture SpriteTextures::nearest(File& file, int width, std::uint64_t frame) const {
    // The smallest raster at least as wide, or else the widest.
    Raster* best = nullptr;
    for (auto& [key, raster] : file.rasters) {
        bool wideEnough = raster.width >= width;
        if (!best || (wideEnough && (best->width < width || raster.width < best->width)) ||
            (!wideEnough && best->width < width && raster.width > best->width))
            best = &raster;
    }
    return best ? use(*best, frame) : Texture{};
}

SDL_Texture* SpriteTextures::get(const std::string& name, float width, float height, std::uint64_t frame) {
    return covering(name, width, height, frame).texture;
}

SpriteTextures::Texture SpriteTextures::covering(const std::string& name, float width, float height,
                                                 std::uint64_t frame) {
    File* f = file(name);
    if (!f) return {};
    if (!f->vector) return bitmap(name, *f, frame);

    // Rasters are made by width, wide enough to cover the drawn size in both directions.
    int rasterWidth = rasterBucket(std::max(width, height * f->aspect));
    rasterWidth = std::clamp(rasterWidth, 1, maxTextureSize_);
    const std::uint32_t key = kCoveringKey | static_cast<std::uint32_t>(rasterWidth);
    if (auto it = f->rasters.find(key); it != f->rasters.end()) return use(it->second, frame);

    const float rasterHeight = static_cast<float>(rasterWidth) / f->aspect;
    SDL_Surface* surface = rasterise(*f, rasterWidth, static_cast<int>(std::ceil(rasterHeight)));
    Texture t = surface ? keep(*f, key, surface, frame) : Texture{};
    if (!t.texture) {
        f->failed = true;  // what cannot be made at this size is not tried again every frame
        report(name, library_->find(name)->file,
               "cannot make a " + std::to_string(rasterWidth) + " px raster: " + SDL_GetError());
    }
    return t;
}

SpriteTextures::Texture SpriteTextures::exact(const std::string& name, int width, int height, std::uint64_t frame) {
    File* f = file(name);
    if (!f) return {};
    if (!f->vector) return bitmap(name, *f, frame);
    width = std::clamp(width, 1, maxTextureSize_);
    height = std::clamp(height, 1, maxTextureSize_);
    const std::uint32_t key = exactKey(width, height);
    if (auto it = f->rasters.find(key); it != f->rasters.end()) return use(it->second, frame);

    // A size asked for in two frames running is there to stay; one that changes every frame is
    // drawn from the nearest raster there is.
    std::uint64_t& asked = f->askedAt[key];
    const bool steady = asked + 1 >= frame && asked != 0;
    asked = frame;
    if (!steady && !f->rasters.empty()) return nearest(*f, width, frame);

    // Rasterise to cover the size with the art's proportions, then stretch to it exactly.
    int coverWidth = std::max(width, static_cast<int>(std::ceil(static_cast<float>(height) * f->aspect)));
    int coverHeight = std::max(height, static_cast<int>(std::ceil(static_cast<float>(width) / f->aspect)));
    SDL_Surface* surface = rasterise(*f, coverWidth, coverHeight);
    if (surface && (surface->w != width || surface->h != height)) {
        SDL_Surface* source = surface->format->format == SDL_PIXELFORMAT_ARGB8888
                                  ? surface
                                  : SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_Surface* sized = source ? SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888)
                                    : nullptr;
        if (sized && SDL_SoftStretchLinear(source, nullptr, sized, nullptr) != 0) {
            SDL_FreeSurface(sized);
            sized = nullptr;
        }
        if (source != surface && source) SDL_FreeSurface(source);
        SDL_FreeSurface(surface);
        surface = sized;
    }
    Texture t = surface ? keep(*f, key, surface, frame) : Texture{};
    if (!t.texture) {
        f->failed = true;
        report(name, library_->find(name)->file,
               "cannot make a " + std::to_string(width) + " x " + std::to_string(height) + " px raster: " +
                   SDL_GetError());
    }
    return t;
}

}  // namespace engine::backends::sdl
