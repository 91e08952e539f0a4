#pragma once
// Where a raster is see-through, solid or in between, row by row. Drawing by hand skips what is
// see-through (most of an explosion's ring, the hole of the board's frame) and copies solid runs
// as they are, instead of blending every pixel of the box.
#include <SDL.h>

#include <cstdint>
#include <vector>

namespace engine::backends::sdl {

struct PixelRuns {
    struct Run {
        std::uint16_t from, to;  // pixels [from, to) of the row
        bool solid;              // every pixel fully opaque
    };
    std::vector<Run> runs;
    std::vector<std::uint32_t> rowStart;  // the runs of row y are [rowStart[y], rowStart[y + 1])

    bool empty() const { return rowStart.empty(); }

    // Pixels are straight-alpha ARGB8888, `pitch` in pixels.
    static PixelRuns of(const Uint32* pixels, int pitch, int width, int height) {
        PixelRuns out;
        if (width <= 0 || height <= 0 || width > 0xffff) return out;
        out.rowStart.reserve(static_cast<std::size_t>(height) + 1);
        std::vector<Run> row;
        for (int y = 0; y < height; ++y) {
            const Uint32* p = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
            auto kind = [p](int x) { return (p[x] >> 24) == 0 ? 0 : (p[x] >> 24) == 255 ? 2 : 1; };
            row.clear();
            for (int x = 0; x < width;) {
                const int start = x, k = kind(x);
                while (x < width && kind(x) == k) ++x;
                // A short see-through gap between drawn pixels is blended with them (it changes
                // nothing), so that rows do not break into many small runs.
                if (k == 0 && (x - start >= 4 || row.empty() || x == width)) continue;
                const bool solid = k == 2 && x - start >= 8;
                if (!solid && !row.empty() && !row.back().solid && row.back().to == start)
                    row.back().to = static_cast<std::uint16_t>(x);
                else
                    row.push_back({static_cast<std::uint16_t>(start), static_cast<std::uint16_t>(x), solid});
            }
            if (row.size() > 32) row = {{row.front().from, row.back().to, false}};  // too fragmented to pay
            out.rowStart.push_back(static_cast<std::uint32_t>(out.runs.size()));
            out.runs.insert(out.runs.end(), row.begin(), row.end());
        }
        out.rowStart.push_back(static_cast<std::uint32_t>(out.runs.size()));
        return out;
    }
};

}  // namespace engine::backends::sdl
