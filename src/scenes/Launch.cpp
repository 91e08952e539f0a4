#include "scenes/Launch.h"

#include "engine/Api.h"
#include "scenes/SceneCatalog.h"

namespace game {

namespace {
const char* const kFirstScenes[] = {"Loading", "HomeScene", "PlayScene"};
}

std::string configure(engine::Engine& engine, const LaunchOptions& options, std::string& error) {
    for (auto& [name, builder] : SceneCatalog::all()) engine.registerScene(name, builder);
    if (!options.scene.empty()) {
        if (!engine.hasScene(options.scene)) {
            error = "no scene named \"" + options.scene + "\"";
            return "";
        }
        return options.scene;
    }
    for (const char* name : kFirstScenes)
        if (engine.hasScene(name)) return name;
    return "";
}

std::optional<engine::Vec3> boardCellToScreen(int, int) { return std::nullopt; }

}  // namespace game
