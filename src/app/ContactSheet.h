#pragma once
#include <string>

#include "engine/Engine.h"

namespace app {

// Draws every sprite of the manifest, with its name, on one PNG (an art review sheet).
bool writeContactSheet(engine::Engine& eng, const std::string& path, float density);

}  // namespace app
