#pragma once
// SDL_image, opened at run time rather than by the loader before main, and only by what needs it:
// pictures from outside (DecodeImage.h), screenshots, and sprites that are not SVG. Loading it and
// the libraries it brings (PNG, JPEG, TIFF, WebP, ...) costs start-up time and a megabyte of memory
// that a play does without: the sprite art is drawn by our own code (SvgArt.h), the window icon read
// by stb_image, text by TrueTypeFont.h.
#include <SDL_image.h>

#include <string>

namespace engine::backends::sdl {

struct ImageFunctions {
    decltype(&IMG_Init) Init = nullptr;
    decltype(&IMG_Load) Load = nullptr;
    decltype(&IMG_LoadPNG_RW) LoadPNG_RW = nullptr;
    decltype(&IMG_LoadJPG_RW) LoadJPG_RW = nullptr;
    decltype(&IMG_SavePNG_RW) SavePNG_RW = nullptr;
    std::string error;  // why they cannot be used ("" when they can)
};

// Starts opening it on a thread of its own; returns at once. Later calls do nothing.
void startOpeningArtLibraries();

// The functions, once the library is open (waits for that, or opens it here). When it cannot be
// opened its functions are null and `error` says why.
const ImageFunctions& img();

}  // namespace engine::backends::sdl
