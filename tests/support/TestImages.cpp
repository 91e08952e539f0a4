/*
 * Makes PNG data in memory with SDL and reads single pixels back from PNG files, with colours as
 * 0xRRGGBBAA both ways.
 */
#include "support/TestImages.h"

#include <SDL.h>
#include <SDL_image.h>

#include <vector>

std::string pngBytes(int width, int height, std::uint32_t rgba) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA8888);
    SDL_FillRect(s, nullptr, rgba);
    // Room for the raw pixels plus 4096 bytes of PNG overhead: 4100 for a 1 x 1 image.
    std::vector<char> buffer(static_cast<std::size_t>(width) * height * 4 + 4096);
    SDL_RWops* rw = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    IMG_SavePNG_RW(s, rw, 0);
    // The write position is the PNG's real length, so it must be read before the stream is closed.
    const auto size = SDL_RWtell(rw);
    SDL_RWclose(rw);
    SDL_FreeSurface(s);
    return std::string(buffer.data(), size > 0 ? static_cast<std::size_t>(size) : 0);
}

std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string png = pngBytes(1, 1);
    for (int i = 0; i < 4; ++i) {
        // Width sits at bytes 16 to 19 and height at 20 to 23, highest byte first: 258 becomes 0,
        // 0, 1, 2.
        png[16 + i] = static_cast<char>(width >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(height >> (24 - 8 * i));
    }
    // The 8-byte signature plus the 25-byte IHDR chunk.
    return png.substr(0, 33);
}

std::uint32_t pixelAt(const std::string& pngPath, int x, int y) {
    SDL_Surface* loaded = IMG_Load(pngPath.c_str());
    if (!loaded) return 0;
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    std::uint32_t colour = 0;
    if (s && x >= 0 && y >= 0 && x < s->w && y < s->h) {
        // Rows may be padded, hence pitch rather than width times 4. RGBA32 puts red first in
        // memory on any machine.
        const auto* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
        colour = static_cast<std::uint32_t>(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
    }
    SDL_FreeSurface(s);
    return colour;
}
