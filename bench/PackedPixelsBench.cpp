// The rasters made ahead are kept packed (PackedPixels): every sprite rasterised at N x N pixels,
// then all of them packed, and all of them unpacked, one after another on one thread. The packed
// size is given as a share of the raw pixels ("packed %").
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/backends/SvgArt.h"
#include "engine/backends/sdl/PackedPixels.h"

namespace {

using engine::backends::sdl::PackedPixels;

struct Raster {
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Every sprite's art fitted into a box of `box` pixels, as the game makes them.
const std::vector<Raster>& rasters(int box) {
    static std::vector<std::pair<int, std::vector<Raster>>> made;
    for (const auto& [size, list] : made)
        if (size == box) return list;
    std::vector<Raster> out;
    for (const auto& entry : std::filesystem::directory_iterator(LODESTAR_SOURCE_RESOURCES "/Sprites")) {
        if (entry.path().extension() != ".svg") continue;
        std::ifstream in(entry.path());
        std::stringstream text;
        text << in.rdbuf();
        std::string error;
        auto art = engine::backends::SvgArt::read(text.str(), error);
        if (!art) continue;
        Raster r;
        const float scale = art->fit(box, box, r.width, r.height);
        r.pixels.assign(static_cast<std::size_t>(r.width) * static_cast<std::size_t>(r.height), 0);
        art->drawFitted(scale, r.pixels.data(), r.width, r.width, r.height);
        out.push_back(std::move(r));
    }
    made.emplace_back(box, std::move(out));
    return made.back().second;
}

void BM_Pack_AllSprites(benchmark::State& state) {
    const std::vector<Raster>& all = rasters(static_cast<int>(state.range(0)));
    std::size_t raw = 0, packed = 0;
    for (auto _ : state) {
        raw = packed = 0;
        for (const Raster& r : all) {
            PackedPixels p = PackedPixels::of(r.pixels.data(), r.width, r.width, r.height);
            raw += r.pixels.size() * 4;
            packed += p.bytes.size();
            benchmark::DoNotOptimize(p.bytes.data());
        }
    }
    state.counters["packed %"] = 100.0 * static_cast<double>(packed) / static_cast<double>(raw);
    state.counters["sprites"] = static_cast<double>(all.size());
}
BENCHMARK(BM_Pack_AllSprites)->Arg(96)->Arg(192)->Unit(benchmark::kMicrosecond);

void BM_Unpack_AllSprites(benchmark::State& state) {
    const std::vector<Raster>& all = rasters(static_cast<int>(state.range(0)));
    std::vector<PackedPixels> packed;
    for (const Raster& r : all) packed.push_back(PackedPixels::of(r.pixels.data(), r.width, r.width, r.height));
    std::vector<std::uint32_t> out;
    for (auto _ : state)
        for (const PackedPixels& p : packed) {
            out.resize(static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height));
            if (!p.unpack(out.data(), p.width)) state.SkipWithError("a raster did not unpack");
            benchmark::DoNotOptimize(out.data());
        }
}
BENCHMARK(BM_Unpack_AllSprites)->Arg(96)->Arg(192)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
