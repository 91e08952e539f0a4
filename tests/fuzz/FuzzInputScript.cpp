// The input-script reader on any bytes, and every event it accepts played into an input state the
// way a run plays it (board positions go through the same integer conversion as in a play).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/InputScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto script = engine::InputScript::parse(std::string(reinterpret_cast<const char*>(data), size), "fuzz.txt", error);
    if (!script) {
        if (error.rfind("fuzz.txt:", 0) != 0 || error.size() > 400) std::abort();
        return 0;
    }
    engine::InputState input;
    auto cells = [](int bx, int by) -> std::optional<engine::Vec3> {
        if (bx < 0 || bx > 6 || by < 0 || by > 8) return std::nullopt;
        return engine::Vec3(static_cast<float>(bx) * 60 + 60, static_cast<float>(by) * 60 + 100, 0);
    };
    for (const auto& e : script->events()) {
        if (e.frame == 0) std::abort();
        script->apply(e.frame, input, cells);
    }
    return 0;
}
