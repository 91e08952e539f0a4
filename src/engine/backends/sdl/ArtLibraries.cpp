#include "ArtLibraries.h"

#include <future>
#include <mutex>
#include <thread>

#include "../LoadedLibrary.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

ImageFunctions openImage() {
    ImageFunctions f;
    LoadedLibrary library({"libSDL2_image-2.0.so.0"}, "SDL_image");
    library.bind(f.Init, "IMG_Init");
    library.bind(f.Load, "IMG_Load");
    library.bind(f.LoadPNG_RW, "IMG_LoadPNG_RW");
    library.bind(f.LoadJPG_RW, "IMG_LoadJPG_RW");
    library.bind(f.LoadSizedSVG_RW, "IMG_LoadSizedSVG_RW");
    library.bind(f.SavePNG_RW, "IMG_SavePNG_RW");
    // All or nothing: a library too old to have every function lends none of them.
    if (std::string why = library.error(); !why.empty()) return {.error = why};
    return f;
}

FontFunctions openFont() {
    FontFunctions f;
    LoadedLibrary library({"libSDL2_ttf-2.0.so.0"}, "SDL_ttf");
    library.bind(f.Init, "TTF_Init");
    library.bind(f.Quit, "TTF_Quit");
    library.bind(f.OpenFontRW, "TTF_OpenFontRW");
    library.bind(f.CloseFont, "TTF_CloseFont");
    library.bind(f.FontHeight, "TTF_FontHeight");
    library.bind(f.SetFontSize, "TTF_SetFontSize");
    library.bind(f.SetFontWrappedAlign, "TTF_SetFontWrappedAlign");
    library.bind(f.RenderUTF8_Blended, "TTF_RenderUTF8_Blended");
    library.bind(f.RenderUTF8_Blended_Wrapped, "TTF_RenderUTF8_Blended_Wrapped");
    // All or nothing: a library too old to have every function lends none of them.
    if (std::string why = library.error(); !why.empty()) return {.error = why};
    return f;
}

// Sprites are needed before labels (a first frame may show none), so SDL_image comes first.
std::once_flag started;
std::promise<ImageFunctions> imageOpened;
std::promise<FontFunctions> fontOpened;
std::shared_future<ImageFunctions> image = imageOpened.get_future().share();
std::shared_future<FontFunctions> font = fontOpened.get_future().share();
std::thread opener;

struct JoinOpener {
    ~JoinOpener() {
        if (opener.joinable()) opener.join();  // never leave the process while a library is half open
    }
} joinOpener;

template <typename Functions>
const Functions& waitFor(const std::shared_future<Functions>& opened, const char* what, const char* without) {
    startOpeningArtLibraries();
    const Functions& f = opened.get();
    static std::once_flag told;
    std::call_once(told, [&] {
        if (!f.error.empty()) logError(std::string(what) + f.error + without);
    });
    return f;
}

}  // namespace

void startOpeningArtLibraries() {
    std::call_once(started, [] {
        opener = std::thread([] {
            imageOpened.set_value(openImage());
            fontOpened.set_value(openFont());
        });
    });
}

const ImageFunctions& img() { return waitFor(image, "window: ", "; sprites are not drawn"); }
const FontFunctions& ttf() { return waitFor(font, "text: ", "; labels are not drawn"); }

}  // namespace engine::backends::sdl
