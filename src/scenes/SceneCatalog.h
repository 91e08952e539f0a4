#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace game {

// Every scene layout adds its builder here when the program starts; the launch registers them
// with the engine.
class SceneCatalog {
public:
    using Builder = std::function<void(engine::Engine&)>;
    static std::vector<std::pair<std::string, Builder>>& all() {
        static std::vector<std::pair<std::string, Builder>> scenes;
        return scenes;
    }
    struct Entry {
        Entry(std::string name, Builder builder) { all().emplace_back(std::move(name), std::move(builder)); }
    };
};

}  // namespace game
