#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "Vec.h"

namespace engine {

// Pixels decoded from memory (a downloaded icon): 8-bit R, G, B, A per pixel, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
};

struct SpriteInfo {
    std::string file;   // path of the SVG (or PNG) file, absolute or relative to the working dir;
                        // for a sprite made from pixels, a name for them that no file has
    Vec2 size{1, 1};    // drawn size in units at scale 1
    // A sprite made from pixels at run time: drawn from them while whoever made it keeps them.
    std::weak_ptr<const Image> image{};
    bool fromPixels = false;
};

// The sprite manifest (Sprites/manifest.json under the resources): every sprite by name.
class SpriteLibrary {
public:
    // Loads the manifest; returns the errors found (empty when all is well).
    std::vector<std::string> load(const std::string& resourcesDir);
    const SpriteInfo* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    // Sprites added at run time: a file already on disk.
    void add(const std::string& name, SpriteInfo info) {
        sprites_[name] = std::move(info);
        reindex();
    }
    // A sprite drawn from decoded pixels, its longest side one unit long. The library does not keep
    // the pixels alive: once their owner lets them go the sprite draws nothing and is forgotten.
    void addImage(const std::string& name, const std::shared_ptr<const Image>& image);
    const std::map<std::string, SpriteInfo>& all() const { return sprites_; }

private:
    void reindex();
    std::map<std::string, SpriteInfo> sprites_;
    // The same by hash, for find (every drawn sprite, every frame).
    std::unordered_map<std::string, const SpriteInfo*> index_;
};

}  // namespace engine
