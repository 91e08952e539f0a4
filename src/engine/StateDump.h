#pragma once
#include <nlohmann/json.hpp>

#include "Engine.h"

namespace engine {

// The game state as JSON: frame, time, scene, every class-level field, every live scene object
// and the recorded lists (sounds asked for since the last dump). Taking a dump empties those lists.
nlohmann::json dumpState(Engine& engine);

// A 64-bit fingerprint of what the dump shows (without the recorded lists), cheap enough to take
// every half second in a window: recordings carry it so that a replay can tell it is still in step.
std::uint64_t stateHash(Engine& engine);

// The fields of one behaviour or class as a JSON object.
nlohmann::json describeFields(const std::function<void(FieldVisitor&)>& describe);

}  // namespace engine
