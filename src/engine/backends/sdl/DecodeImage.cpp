/*
 * Turns PNG or JPEG bytes into RGBA pixels with no gaps between rows. The two header readers find
 * the format and size by hand, and decodeImage() checks that size against the limit before
 * SDL_image allocates anything. The decoded surface then passes through conversion to one pixel
 * format and, if too large, scaling, before its rows are copied out. Each failure on the way fills
 * `error` and returns null.
 */
#include "DecodeImage.h"

#include "ArtLibraries.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace engine::backends::sdl {
namespace {

enum class Format { Png, Jpeg };

struct Header {
    Format format;
    std::uint32_t width = 0, height = 0;
};

// The caller must have checked that at + bytes lies within `b`. The cast stops bytes above 127
// from being sign-extended: 0x01 0x90 gives 400.
std::uint32_t bigEndian(std::string_view b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v = v << 8 | static_cast<unsigned char>(b[at + i]);
    return v;
}

// A PNG names its size in the IHDR chunk, which must come first.
bool pngHeader(std::string_view b, Header& h) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    // 24 bytes reach just past the height: signature 8, chunk length 4, chunk name 4, width 4 (at
    // 16), height 4 (at 20).
    if (b.size() < 24 || b.compare(0, 8, std::string_view(kSignature, 8)) != 0 || b.compare(12, 4, "IHDR") != 0)
        return false;
    h = {Format::Png, bigEndian(b, 16, 4), bigEndian(b, 20, 4)};
    return true;
}

// A JPEG names its size in its start-of-frame segment, found by walking the segments before it.
bool jpegHeader(std::string_view b, Header& h) {
    if (b.size() < 4 || static_cast<unsigned char>(b[0]) != 0xFF || static_cast<unsigned char>(b[1]) != 0xD8)
        return false;
    std::size_t at = 2;
    // Each turn needs four bytes, a two-byte marker and a two-byte length. Running out of them
    // means no frame header was found.
    while (at + 4 <= b.size()) {
        if (static_cast<unsigned char>(b[at]) != 0xFF) return false;
        const unsigned marker = static_cast<unsigned char>(b[at + 1]);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length follows
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame header
        // The length counts its own two bytes but not the marker, so less than 2 is malformed. A
        // segment at 2 with length 16 puts the next one at 20.
        const std::size_t length = bigEndian(b, at + 2, 2);
        if (length < 2) return false;
        // C4, C8 and CC lie in the range of the frame markers but do not start a frame, so no size
        // may be read from them.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // Marker 2, length 2, sample precision 1, then height 2 and width 2 make nine bytes.
            // Height comes first, hence width at 7 and height at 5.
            if (at + 9 > b.size()) return false;
            h = {Format::Jpeg, bigEndian(b, at + 7, 2), bigEndian(b, at + 5, 2)};
            return true;
        }
        at += 2 + length;
    }
    return false;
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

}  // namespace

void prepareDecoders() {
    // Init is null when the library could not be opened; decodeImage() then reports why.
    if (img().Init) img().Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

std::shared_ptr<const Image> decodeImage(std::string_view bytes, const DownloadLimits& limits, std::string& error) {
    Header header{};
    if (!pngHeader(bytes, header) && !jpegHeader(bytes, header)) {
        error = "not a PNG or JPEG image";
        return nullptr;
    }
    // Raised to 1 before the cast, since a negative limit would become a huge unsigned one and let
    // every size through.
    const auto side = static_cast<std::uint32_t>(std::max(1, limits.maxImageSide));
    if (header.width == 0 || header.height == 0 || header.width > side || header.height > side) {
        error = "the image is " + std::to_string(header.width) + " x " + std::to_string(header.height) +
                " pixels; at most " + std::to_string(side) + " x " + std::to_string(side) + " are accepted";
        return nullptr;
    }

    const ImageFunctions& decoders = img();
    if (!decoders.error.empty()) {
        error = decoders.error;
        return nullptr;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The loader of the format the header named, never a guess among every format SDL_image knows.
    Surface decoded(rw ? (header.format == Format::Png ? decoders.LoadPNG_RW(rw) : decoders.LoadJPG_RW(rw)) : nullptr);
    if (rw) SDL_RWclose(rw);
    // The limit was applied to the header's size only, so a picture that decodes to another size
    // is refused.
    if (!decoded || decoded->w != static_cast<int>(header.width) || decoded->h != static_cast<int>(header.height)) {
        error = std::string("the image cannot be decoded") + (decoded ? "" : std::string(": ") + SDL_GetError());
        return nullptr;
    }
    // RGBA32 means the bytes R, G, B, A in memory order on any processor, four to a pixel as the
    // copy below expects.
    Surface rgba(SDL_ConvertSurfaceFormat(decoded.get(), SDL_PIXELFORMAT_RGBA32, 0));
    if (!rgba) {
        error = std::string("the image cannot be converted: ") + SDL_GetError();
        return nullptr;
    }
    // Large pictures are kept at the size an icon is shown at, not at the size they came in.
    const int kept = std::max(1, limits.keptImageSide);
    if (rgba->w > kept || rgba->h > kept) {
        // With 128 kept, 1000 x 500 becomes 128 x 64. For 1000 x 2 the height rounds to 0 and is
        // raised to 1.
        const float scale = static_cast<float>(kept) / static_cast<float>(std::max(rgba->w, rgba->h));
        const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(rgba->w) * scale)));
        const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(rgba->h) * scale)));
        Surface smaller(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
        if (!smaller || SDL_SoftStretchLinear(rgba.get(), nullptr, smaller.get(), nullptr) != 0) {
            error = std::string("the image cannot be scaled: ") + SDL_GetError();
            return nullptr;
        }
        rgba = std::move(smaller);
    }

    auto image = std::make_shared<Image>();
    image->width = rgba->w;
    image->height = rgba->h;
    image->rgba.resize(static_cast<std::size_t>(rgba->w) * static_cast<std::size_t>(rgba->h) * 4);
    const auto* pixels = static_cast<const std::uint8_t*>(rgba->pixels);
    const std::size_t row = static_cast<std::size_t>(rgba->w) * 4;
    // Copied row by row because a surface's pitch may include padding after the pixels.
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(image->rgba.data() + static_cast<std::size_t>(y) * row,
                    pixels + static_cast<std::size_t>(y) * static_cast<std::size_t>(rgba->pitch), row);
    return image;
}

}  // namespace engine::backends::sdl
