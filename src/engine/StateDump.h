#pragma once
#include <nlohmann/json.hpp>

#include "Engine.h"

namespace engine {

// The game state as JSON: frame, time, scene, every class-level field, every live scene object
// and the recorded lists (sounds asked for since the last dump). Taking a dump empties those lists.
nlohmann::json dumpState(Engine& engine);

// The fields of one behaviour or class as a JSON object.
nlohmann::json describeFields(const std::function<void(FieldVisitor&)>& describe);

}  // namespace engine
