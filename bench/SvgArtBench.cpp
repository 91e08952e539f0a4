// Every sprite's art read and rasterised at a box of N x N pixels, one after another on one thread:
// by our own rasteriser (SvgArt) and, for comparison, by SDL_image, which drew them before.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <SDL_image.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/SvgArt.h"

namespace {

// The texts are read from disk on the first call and kept for the life of the process, so both
// benchmarks get references to the same strings and later passes work from memory.
const std::vector<std::string>& sprites() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(LODESTAR_SOURCE_RESOURCES "/Sprites")) {
            if (entry.path().extension() != ".svg") continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            out.push_back(text.str());
        }
        return out;
    }();
    return texts;
}

void BM_SvgArt_AllSprites(benchmark::State& state) {
    const int box = static_cast<int>(state.range(0));
    // Kept outside the loops so its storage is reused once it has grown to the largest sprite;
    // assign() still zeroes the w * h pixels in use, so no sprite is drawn over the one before.
    std::vector<std::uint32_t> pixels;
    for (auto _ : state) {
        for (const std::string& text : sprites()) {
            std::string error;
            auto art = engine::backends::SvgArt::read(text, error);
            int w = 0, h = 0;
            const float scale = art->fit(box, box, w, h);
            pixels.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
            art->drawFitted(scale, pixels.data(), w, w, h);
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    // One iteration covers the whole set, so this count is what turns the reported time into a
    // time per sprite.
    state.counters["sprites"] = static_cast<double>(sprites().size());
}
BENCHMARK(BM_SvgArt_AllSprites)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

void BM_SdlImage_AllSprites(benchmark::State& state) {
    const int box = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (const std::string& text : sprites()) {
            // SDL reads straight from the string without copying it, so text has to outlive rw.
            // The sized SVG loader leaves the stream open, hence the separate close.
            SDL_RWops* rw = SDL_RWFromConstMem(text.data(), static_cast<int>(text.size()));
            SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, box, box);
            SDL_RWclose(rw);
            benchmark::DoNotOptimize(surface);
            // Freed inside the loop, so the measured time includes making and releasing a surface
            // per sprite.
            SDL_FreeSurface(surface);
        }
    }
}
BENCHMARK(BM_SdlImage_AllSprites)->Arg(96)->Arg(192)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
