/*
 * Turns label texts into SDL textures and caches them by text, font size step and alignment. A
 * lookup opens the font on first need, turns the wanted line height into a size step, and returns
 * the cached entry or renders, uploads and stores a new one. Entries carry the frame they were
 * last asked for, and both the eviction by age and the trimming by count go by that stamp.
 * Returned pointers point into the cache, so they hold only until their entry is evicted or the
 * cache is cleared.
 */
#include "TextTextures.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "../Letterbox.h"
#include "SdlTarget.h"
#include "engine/DataFile.h"

namespace engine::backends::sdl {
namespace {

// Font files are a few hundred KB; anything past this is not one.
constexpr std::size_t kMaxFontBytes = std::size_t{32} << 20;

}  // namespace

TextTextures::TextTextures(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    SDL_RendererInfo info;
    software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// Must run while the renderer still exists, because SDL frees a renderer's textures along with it.
TextTextures::~TextTextures() { clear(); }

void TextTextures::clear() {
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.text.texture);
    texts_.clear();
}

bool TextTextures::openFontFile() {
    if (tried_) return font_ != nullptr;
    // Set before the attempt, so a failed search is neither repeated nor logged again for each
    // label.
    tried_ = true;
    std::vector<std::string> candidates;
    if (!fontPath_.empty()) candidates.push_back(fontPath_);
    if (fontPath_ != kFallbackFont) candidates.emplace_back(kFallbackFont);
    for (const auto& path : candidates) {
        std::string why;
        std::optional<std::string> data = readDataFile(path, kMaxFontBytes, why);
        if (data) font_ = TrueTypeFont::open(std::move(*data), why);
        if (!font_) {
            logError("text: cannot open the font " + path + ": " + why);
            continue;
        }
        constexpr int kProbeSize = 100;  // the line height per size, as measured at this size
        // lineHeight rounds up to whole pixels, so measuring at a large size keeps the error
        // small: 116.4 gives 117, a ratio of 1.17.
        heightPerSize_ = static_cast<float>(font_->lineHeight(kProbeSize)) / static_cast<float>(kProbeSize);
        if (path != fontPath_) logInfo("text: using the font " + path);
        return true;
    }
    logError("text: no font could be opened; labels are not drawn");
    return false;
}

const TextTextures::Text* TextTextures::get(const std::string& text, float linePixels, int align,
                                            std::uint64_t frame) {
    // Written as a negation so that NaN is refused too.
    if (text.empty() || !(linePixels > 0) || !openFontFile()) return nullptr;
    // With a ratio of 1.17, a line of 35.1 pixels asks for size 30 before the bucket step.
    int size = textBucket(linePixels / heightPerSize_);
    std::string key = text;
    key += '\0';
    key += std::to_string(size);
    key += '\0';
    // Rendering looks only at the sign of align, so clamping merges equal results: -5 gives '0', 0
    // gives '1' and 3 gives '2'.
    key += static_cast<char>('1' + std::clamp(align, -1, 1));

    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame;
        return &it->second.text;
    }

    const TrueTypeFont::Raster raster = font_->render(text, size, align);
    if (raster.cover.empty()) return nullptr;  // nothing but spaces
    // White, the text's cover in alpha: tinted when drawn.
    auto white = [&raster](Uint32* to, int pitch) {
        for (int y = 0; y < raster.height; ++y) {
            const unsigned char* from = raster.cover.data() + static_cast<std::size_t>(y) * raster.width;
            Uint32* row = to + static_cast<std::ptrdiff_t>(y) * pitch;
            // A cover of 128 becomes 0x80ffffff.
            for (int x = 0; x < raster.width; ++x) row[x] = Uint32{from[x]} << 24 | 0xffffffu;
        }
    };
    // A software renderer's streaming texture is plain memory that stays where it is: the renderer
    // may blend its pixels by hand. Anything else is a texture SDL draws.
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, raster.width, raster.height);
    void* pixels = nullptr;
    int pitch = 0;
    if (texture && software_) {
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            white(static_cast<Uint32*>(pixels), pitch / 4);
            SDL_UnlockTexture(texture);
        } else {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    } else if (texture) {
        std::vector<Uint32> argb(raster.cover.size());
        white(argb.data(), raster.width);
        if (SDL_UpdateTexture(texture, nullptr, argb.data(), raster.width * 4) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    }
    if (!texture) {
        if (!reportedRender_) logError("text: cannot render \"" + text + "\": " + SDL_GetError());
        reportedRender_ = true;
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    // Trimming comes before the insertion so the new entry cannot be dropped. Waiting for 1024
    // texts and then cutting to 512 spares a sort on every miss.
    if (texts_.size() >= 2 * kMaxTexts) dropOldest(kMaxTexts, frame);
    Entry& entry = texts_[key];
    entry.text = {texture, nextTextureSerial(), raster.width, raster.height,
                  static_cast<float>(font_->lineHeight(size)), nullptr, 0, {}};
    if (pixels) {
        entry.text.pixels = static_cast<const Uint32*>(pixels);
        entry.text.pitch = pitch / 4;
        // Runs are computed from the finished pixels, so this has to follow the fill above.
        entry.text.runs = PixelRuns::of(entry.text.pixels, entry.text.pitch, raster.width, raster.height);
    }
    entry.lastUsed = frame;
    return &entry.text;
}

void TextTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed < frame) {
            SDL_DestroyTexture(it->second.text.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (texts_.size() <= kMaxTexts) return;
    std::uint64_t newest = 0;  // the frame being drawn
    // The argument is only the age cutoff, so the current frame is taken from the newest stamp.
    for (const auto& [key, entry] : texts_) newest = std::max(newest, entry.lastUsed);
    dropOldest(kMaxTexts, newest);
}

void TextTextures::dropOldest(std::size_t keep, std::uint64_t since) {
    // Texts used since `since` stay whatever their number: the frame being drawn may hold them.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    byAge.reserve(texts_.size());
    for (auto& [key, entry] : texts_)
        if (entry.lastUsed < since) byAge.emplace_back(entry.lastUsed, key);
    // Protected texts use up part of the allowance: with 600 texts, 200 of them protected, and
    // keep 512, 312 of the 400 older ones stay and 88 go.
    keep -= std::min(keep, texts_.size() - byAge.size());
    std::sort(byAge.begin(), byAge.end());
    // Adding keep to i, rather than subtracting it from the size, avoids unsigned wraparound when
    // fewer than keep are old.
    for (std::size_t i = 0; i + keep < byAge.size(); ++i) {
        auto it = texts_.find(byAge[i].second);
        SDL_DestroyTexture(it->second.text.texture);
        texts_.erase(it);
    }
}

}  // namespace engine::backends::sdl
