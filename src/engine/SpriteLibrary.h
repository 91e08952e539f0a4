#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Vec.h"

namespace engine {

struct SpriteInfo {
    std::string file;   // path of the SVG (or PNG) file, absolute or relative to the working dir
    Vec2 size{1, 1};    // drawn size in units at scale 1
};

// The sprite manifest (Sprites/manifest.json under the resources): every sprite by name.
class SpriteLibrary {
public:
    // Loads the manifest; returns the errors found (empty when all is well).
    std::vector<std::string> load(const std::string& resourcesDir);
    const SpriteInfo* find(const std::string& name) const;
    bool has(const std::string& name) const { return find(name) != nullptr; }
    // Sprites added at run time (downloaded images): a file already on disk.
    void add(const std::string& name, SpriteInfo info) { sprites_[name] = std::move(info); }
    const std::map<std::string, SpriteInfo>& all() const { return sprites_; }

private:
    std::map<std::string, SpriteInfo> sprites_;
};

}  // namespace engine
