#pragma once
// Textures of the sprites, drawn by the browser from their files. Every file of the sprite library
// is read into a browser image when the renderer starts, or as soon as the data package that holds
// it has come (the page waits for those of its first package before the first frame); vector art
// is then drawn at the size it is shown at, rounded up to a raster step, so it
// stays sharp on any screen. Rasters not drawn for a while are freed.
#include <GLES2/gl2.h>

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "../../SpriteLibrary.h"

namespace engine::backends::web {

class SpriteTextures {
public:
    explicit SpriteTextures(const SpriteLibrary* library);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    // Asks the browser to read every file of the library (and any added later, when first drawn).
    void prepareAll();
    // The texture for drawing sprite `name` at about width x height pixels; 0 when the sprite
    // cannot be drawn yet or at all (a failure is logged once per sprite).
    GLuint get(const std::string& name, float width, float height, std::uint64_t frame);
    // Whether the sprite's art is one opaque colour all over (known once its file has been read).
    bool solid(const std::string& name);
    // How many times get() answered 0 since the last call because the art is still being read.
    int takeWaiting() { return std::exchange(waiting_, 0); }
    // And how many times it answered with a raster of another size, the sprite's own yet to be made.
    int takeStandIns() { return std::exchange(standIns_, 0); }
    void evictUnusedSince(std::uint64_t frame);
    // The WebGL context was lost: its textures are gone, the browser images are not.
    void forgetTextures();
    void setMaxTextureSize(int pixels) { maxTextureSize_ = pixels; }
    std::size_t bytes() const;

private:
    struct Raster {
        GLuint texture = 0;
        std::uint64_t lastUsed = 0;
        std::size_t bytes = 0;
    };
    struct File {
        bool prepared = false;
        bool failed = false;
        float aspect = 0;               // width / height of the art
        int solid = -1;                 // one opaque colour all over: 1, 0, or -1 not known yet
        std::map<int, Raster> rasters;  // by raster width
        int newWidth = 0;               // a width asked for that has no raster yet,
        int newWidthFrames = 0;         // and for how many frames in a row
    };
    void report(const std::string& name, const std::string& path, const std::string& why);
    // Learns the art's proportions from the browser once it has read the file; false until then.
    bool read(File& file, const std::string& name, const SpriteInfo& info);
    GLuint pixels(File& file, const SpriteInfo& info, std::uint64_t frame);

    const SpriteLibrary* library_;
    std::unordered_map<std::string, File> files_;  // by path
    std::unordered_set<std::string> reported_;
    static constexpr int kSettleFrames = 4;
    int maxTextureSize_ = 4096;
    int waiting_ = 0, standIns_ = 0;
};

}  // namespace engine::backends::web
