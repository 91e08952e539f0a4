#pragma once
// Textures of the sprites, made on demand from their files. Vector art (SVG) is rasterised at the
// size it is drawn at, so it stays sharp at any output resolution; bitmaps are loaded once at their
// own size. Rasters that have not been drawn for a while are freed, and all of them together stay
// under a memory budget.
//
// Two ways to ask: `get` gives a raster covering the size, rounded up to a raster step, for
// renderers that scale textures for free (a GPU); `exact` gives one of exactly the drawn pixels,
// so that software drawing is a plain copy. A size seen for one frame only (a sprite growing or
// shrinking) is drawn from the nearest raster there is instead of making one per frame.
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
    // At most this many bytes of rasters are kept (a full-screen background at 480 x 800 is 1.5 MB).
    static constexpr std::size_t kBudgetBytes = 8u << 20;

    SpriteTextures(SDL_Renderer* renderer, const SpriteLibrary* library);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;  // null when the sprite cannot be drawn
        std::uint64_t serial = 0;        // tells rasters apart even when SDL reuses a texture's address
        int width = 0, height = 0;
    };

    // The texture for drawing sprite `name` at about width x height output pixels; null when the
    // sprite cannot be drawn (the reason is logged once per sprite).
    SDL_Texture* get(const std::string& name, float width, float height, std::uint64_t frame);
    Texture covering(const std::string& name, float width, float height, std::uint64_t frame);
    Texture exact(const std::string& name, int width, int height, std::uint64_t frame);

    // Frees the rasters last drawn before `frame`.
    void evictUnusedSince(std::uint64_t frame);
    void clear();
    std::size_t rasterCount() const;
    std::size_t bytes() const { return bytes_; }
    std::uint64_t rasterised() const { return rasterised_; }  // rasters made so far

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
    };
    struct File {
        bool loaded = false;  // the file was read (vector art) or at least tried
        bool vector = false;
        bool failed = false;  // cannot be drawn at all: never tried again
        std::string source;   // the SVG text, read once
        float aspect = 0;     // width / height of the art, learnt from a first small raster
        // Rasters by size: width << 16 | height for exact ones, the raster width for covering
        // ones (high bit set); a bitmap has one, under 0.
        std::map<std::uint32_t, Raster> rasters;
        std::unordered_map<std::uint32_t, std::uint64_t> askedAt;  // exact sizes asked for, by frame
    };

    File* file(const std::string& name);
    bool learnAspect(const std::string& name, const std::string& path, File& file);
    SDL_Surface* rasterise(const File& file, int boxWidth, int boxHeight);
    Texture keep(File& file, std::uint32_t key, SDL_Surface* surface, std::uint64_t frame);
    Texture use(Raster& raster, std::uint64_t frame) const;
    Texture nearest(File& file, int width, std::uint64_t frame) const;
    Texture bitmap(const std::string& name, File& file, std::uint64_t frame);
    void drop(File& file, std::map<std::uint32_t, Raster>::iterator it);
    void keepWithinBudget(std::uint64_t frame);
    void report(const std::string& name, const std::string& path, const std::string& why);

    SDL_Renderer* renderer_;
    const SpriteLibrary* library_;
    std::unordered_map<std::string, File> files_;  // by path
    std::unordered_set<std::string> reported_;     // sprite names already logged
    int maxTextureSize_ = 4096;
    std::size_t bytes_ = 0;
    std::uint64_t rasterised_ = 0;
};

}  // namespace engine::backends::sdl
