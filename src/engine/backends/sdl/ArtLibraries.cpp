/*
 * Opens the image library on a background thread and shares the resulting table of functions. The
 * thread fulfils a promise once; img() starts it if nobody has, then blocks on the shared future.
 * Readers therefore see a finished table, with either its functions or an error in it.
 */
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
    library.bind(f.SavePNG_RW, "IMG_SavePNG_RW");
    // All or nothing: a library too old to have every function lends none of them.
    if (std::string why = library.error(); !why.empty()) return {.error = why};
    return f;
}

std::once_flag started;
std::promise<ImageFunctions> imageOpened;
std::shared_future<ImageFunctions> image = imageOpened.get_future().share();
std::thread opener;

// Declared after `opener`, so destroyed before it: a std::thread still joinable in its own
// destructor would terminate the program.
struct JoinOpener {
    ~JoinOpener() {
        if (opener.joinable()) opener.join();  // never leave the process while a library is half open
    }
} joinOpener;

template <typename Functions>
const Functions& waitFor(const std::shared_future<Functions>& opened, const char* what, const char* without) {
    startOpeningArtLibraries();
    const Functions& f = opened.get();
    // One flag for each Functions type, so a failure is logged once however often the table is
    // asked for.
    static std::once_flag told;
    std::call_once(told, [&] {
        if (!f.error.empty()) logError(std::string(what) + f.error + without);
    });
    return f;
}

}  // namespace

void startOpeningArtLibraries() {
    std::call_once(started, [] {
        opener = std::thread([] { imageOpened.set_value(openImage()); });
    });
}

const ImageFunctions& img() { return waitFor(image, "window: ", "; sprites are not drawn"); }

}  // namespace engine::backends::sdl
