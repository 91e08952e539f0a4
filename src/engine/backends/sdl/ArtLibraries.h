#pragma once
// SDL_image and SDL_ttf, opened at run time rather than by the loader before main: with the
// libraries they bring (PNG, JPEG, TIFF, WebP, FreeType, HarfBuzz, GLib, ...) they were a quarter of
// the time to a window's first frame. A window starts opening them on a thread of its own while the
// display is being opened; whatever needs them first waits for that.
#include <SDL_image.h>
#include <SDL_ttf.h>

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

struct FontFunctions {
    decltype(&TTF_Init) Init = nullptr;
    decltype(&TTF_Quit) Quit = nullptr;
    decltype(&TTF_OpenFontRW) OpenFontRW = nullptr;
    decltype(&TTF_CloseFont) CloseFont = nullptr;
    decltype(&TTF_FontHeight) FontHeight = nullptr;
    decltype(&TTF_SetFontSize) SetFontSize = nullptr;
    decltype(&TTF_SetFontWrappedAlign) SetFontWrappedAlign = nullptr;
    decltype(&TTF_RenderUTF8_Blended) RenderUTF8_Blended = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) RenderUTF8_Blended_Wrapped = nullptr;
    std::string error;
};

// Starts opening both on a thread of their own; returns at once. Later calls do nothing.
void startOpeningArtLibraries();

// The functions, once both libraries are open (waits for that, or opens them here). When a library
// cannot be opened its functions are null and `error` says why.
const ImageFunctions& img();
const FontFunctions& ttf();

}  // namespace engine::backends::sdl
