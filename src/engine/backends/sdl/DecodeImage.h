#pragma once
// Decoding downloaded image data (PNG or JPEG) from memory with SDL_image. The picture's size is
// read from the file's own header before anything is decoded, so a small file that claims to be
// huge is refused without the memory being spent. Safe to call from any thread.
#include <memory>
#include <string>
#include <string_view>

#include "../../Services.h"
#include "../../SpriteLibrary.h"

namespace engine::backends::sdl {

// Readies the decoders; call once on the main thread before decoding on others.
void prepareDecoders();

// The pixels, scaled down to at most `limits.keptImageSide` a side; null with `error` saying why
// (not a PNG or JPEG, larger than `limits.maxImageSide`, broken).
std::shared_ptr<const Image> decodeImage(std::string_view bytes, const DownloadLimits& limits, std::string& error);

}  // namespace engine::backends::sdl
