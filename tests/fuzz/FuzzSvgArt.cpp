// The sprite art reader and rasteriser on any bytes: never a crash or a hang, and a picture of the
// size it says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/backends/SvgArt.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    auto art = engine::backends::SvgArt::read(text, error);
    if (!art) {
        if (error.empty()) std::abort();
        return 0;
    }
    int w = 0, h = 0;
    const float scale = art->fit(48, 48, w, h);
    if (w < 1 || h < 1 || w > 49 || h > 49) std::abort();
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w * h), 0);
    art->drawFitted(scale, pixels.data(), w, w, h);
    std::vector<std::uint32_t> band(32 * 8, 0);
    art->drawStretched(band.data(), 32, 32, 40, 20, 8);  // rows 20 to 27 of 40
    return 0;
}
