#pragma once
// Textures of the sprites, made on demand from their files. Vector art (SVG) is rasterised at the
// size it is drawn at, rounded up to a raster step, so it stays sharp at any output resolution;
// bitmaps are loaded once at their own size. Rasters that have not been drawn for a while are freed.
#include <SDL.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "../../SpriteLibrary.h"

namespace engine::backends::sdl {

class SpriteTextures {
public:
    SpriteTextures(SDL_Renderer* renderer, const SpriteLibrary* library);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // The texture for drawing sprite `name` at about width x height output pixels; null when the
    // sprite cannot be drawn (the reason is logged once per sprite).
    SDL_Texture* get(const std::string& name, float width, float height, std::uint64_t frame);
    // Frees the rasters last drawn before `frame`.
    void evictUnusedSince(std::uint64_t frame);
    void clear();
    std::size_t rasterCount() const;

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        std::uint64_t lastUsed = 0;
    };
    struct File {
        bool loaded = false;  // the file was read (vector art) or at least tried
        bool vector = false;
        bool failed = false;
        std::string source;   // the SVG text, read once
        float aspect = 0;     // width / height of the art, learnt from a first small raster
        std::map<int, Raster> rasters;  // by raster width; a bitmap has one, under 0
    };

    SDL_Surface* rasterise(const File& file, int width, int height) const;
    SDL_Texture* upload(SDL_Surface* surface) const;
    void report(const std::string& name, const std::string& path, const std::string& why);

    SDL_Renderer* renderer_;
    const SpriteLibrary* library_;
    std::unordered_map<std::string, File> files_;  // by path
    std::unordered_set<std::string> reported_;     // sprite names already logged
    int maxTextureSize_ = 4096;
};

}  // namespace engine::backends::sdl
