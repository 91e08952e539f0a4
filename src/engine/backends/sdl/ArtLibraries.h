#pragma once
// SDL_image, opened at run time rather than by the loader before main: loading it and the libraries
// it brings (PNG, JPEG, TIFF, WebP, ...) would hold back a window's first frame. A window starts
// opening it on a thread of its own while the display is being opened; whatever needs it first
// waits for that. (Text needs no library: see TrueTypeFont.h.)
#include <SDL_image.h>

#include <string>

namespace engine::backends::sdl {

struct ImageFunctions {
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_Load) Load = nullptr;
    decltype(&IMG_LoadPNG_RW) LoadPNG_RW = nullptr;
    decltype(&IMG_LoadJPG_RW) LoadJPG_RW = nullptr;
    decltype(&IMG_LoadSizedSVG_RW) LoadSizedSVG_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;
    std::string error;  // why they cannot be used ("" when they can)
};

// Starts opening it on a thread of its own; returns at once. Later calls do nothing.
void startOpeningArtLibraries();

// The functions, once the library is open (waits for that, or opens it here). When it cannot be
// opened its functions are null and `error` says why.
const ImageFunctions& img();

}  // namespace engine::backends::sdl
