/*
 * Fills a table of sprites by name, from the manifest or from decoded pixels, and answers lookups
 * through a hash index beside it. The index holds pointers into the table's entries, so each
 * change to the table ends with reindex before the next find.
 */
#include "SpriteLibrary.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>

namespace engine {

std::vector<std::string> SpriteLibrary::load(const std::string& resourcesDir) {
    std::vector<std::string> errors;
    const std::string dir = resourcesDir + "/Sprites";
    const std::string path = dir + "/manifest.json";
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot open the sprite manifest");
        return errors;
    }
    try {
        auto doc = nlohmann::json::parse(in);
        for (auto& [name, j] : doc.at("sprites").items()) {
            if (!j.contains("file") || !j["file"].is_string()) {
                errors.push_back(path + ": sprite \"" + name + "\" has no \"file\"");
                continue;
            }
            SpriteInfo info;
            info.file = dir + "/" + j["file"].get<std::string>();
            // A sprite with a missing or malformed size is reported yet still loaded, at the
            // default 1 by 1.
            if (j.contains("size") && j["size"].is_array() && j["size"].size() == 2)
                info.size = {j["size"][0].get<float>(), j["size"][1].get<float>()};
            else
                errors.push_back(path + ": sprite \"" + name + "\" has no \"size\" [w, h]");
            sprites_[name] = std::move(info);
        }
    } catch (const std::exception& e) {
        errors.push_back(path + ": " + e.what());
    }
    // An exception part way keeps the sprites read before it, and they too must be findable.
    reindex();
    return errors;
}

void SpriteLibrary::addImage(const std::string& name, const std::shared_ptr<const Image>& image) {
    // Drops sprites whose pixels are gone. Their pointers in the index dangle until the reindex
    // below.
    std::erase_if(sprites_, [](auto& entry) { return entry.second.fromPixels && entry.second.image.expired(); });
    SpriteInfo info;
    info.file = "pixels:" + name;
    // The 1 keeps an empty image from dividing by zero; 64 by 32 pixels gives a size of 1 by 0.5.
    const float longest = static_cast<float>(std::max({image->width, image->height, 1}));
    info.size = {static_cast<float>(image->width) / longest, static_cast<float>(image->height) / longest};
    info.image = image;
    info.fromPixels = true;
    sprites_[name] = std::move(info);
    reindex();
}

void SpriteLibrary::reindex() {
    index_.clear();
    for (const auto& [name, info] : sprites_) index_.emplace(name, &info);
}

const SpriteInfo* SpriteLibrary::find(const std::string& name) const {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
}

}  // namespace engine
