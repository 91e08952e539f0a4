#include "TextTextures.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "ArtLibraries.h"
#include "Letterbox.h"
#include "SdlTarget.h"

namespace engine::backends::sdl {
namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    std::ostringstream data;
    data << in.rdbuf();
    return data.str();
}

}  // namespace

TextTextures::TextTextures(SDL_Renderer* renderer, std::string fontPath)
    : renderer_(renderer), fontPath_(std::move(fontPath)) {
    SDL_RendererInfo info;
    software_ = renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

TextTextures::~TextTextures() {
    clear();
    for (Face& face : faces_) ttf().CloseFont(face.font);
    if (ttf_) ttf().Quit();
}

void TextTextures::clear() {
    for (auto& [key, entry] : texts_) SDL_DestroyTexture(entry.text.texture);
    texts_.clear();
}

bool TextTextures::openFontFile() {
    if (tried_) return !faces_.empty();
    tried_ = true;
    // SDL_ttf starts with the first label, not with the window (see ArtLibraries.h).
    if (!ttf().Init) return false;
    ttf_ = ttf().Init() == 0;
    if (!ttf_) {
        logError(std::string("text: SDL_ttf does not start: ") + SDL_GetError() + "; labels are not drawn");
        return false;
    }
    std::vector<std::string> candidates;
    if (!fontPath_.empty()) candidates.push_back(fontPath_);
    if (fontPath_ != kFallbackFont) candidates.emplace_back(kFallbackFont);
    for (const auto& path : candidates) {
        fontData_ = readFile(path);
        SDL_RWops* rw = fontData_.empty() ? nullptr : SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
        TTF_Font* f = rw ? ttf().OpenFontRW(rw, 1, kProbeSize) : nullptr;
        if (!f) {
            logError("text: cannot open the font " + path + (fontData_.empty() ? "" : std::string(": ") + SDL_GetError()));
            continue;
        }
        heightPerSize_ = static_cast<float>(ttf().FontHeight(f)) / static_cast<float>(kProbeSize);
        if (heightPerSize_ <= 0) {
            ttf().CloseFont(f);
            continue;
        }
        if (path != fontPath_) logInfo("text: using the font " + path);
        faces_.push_back({f, kProbeSize, 0});
        return true;
    }
    fontData_.clear();
    logError("text: no font could be opened; labels are not drawn");
    return false;
}

TTF_Font* TextTextures::font(int size) {
    // A few faces, each at one size, serve every size: a face holds its own copy of the font's
    // tables, shaping plans and glyph cache (about 100 KB), and a face that changes size runs the
    // font's hinting program again (most of a millisecond). The sizes a screen keeps drawing keep
    // their faces; a new size takes over the face used least recently once there are kMaxFaces.
    ++uses_;
    for (Face& face : faces_)
        if (face.size == size) {
            face.lastUsed = uses_;
            return face.font;
        }
    if (failedSizes_.count(size)) return nullptr;
    if (faces_.size() < kMaxFaces) {
        SDL_RWops* rw = SDL_RWFromConstMem(fontData_.data(), static_cast<int>(fontData_.size()));
        TTF_Font* f = rw ? ttf().OpenFontRW(rw, 1, size) : nullptr;
        if (!f) {
            failedSizes_.insert(size);  // a size that fails stays failed
            return nullptr;
        }
        faces_.push_back({f, size, uses_});
        return f;
    }
    Face& oldest = *std::min_element(faces_.begin(), faces_.end(),
                                     [](const Face& a, const Face& b) { return a.lastUsed < b.lastUsed; });
    if (ttf().SetFontSize(oldest.font, size) != 0) {
        failedSizes_.insert(size);
        if (ttf().SetFontSize(oldest.font, oldest.size) != 0) {
            ttf().CloseFont(oldest.font);
            faces_.erase(faces_.begin() + (&oldest - faces_.data()));
        }
        return nullptr;
    }
    oldest.size = size;
    oldest.lastUsed = uses_;
    return oldest.font;
}

const TextTextures::Text* TextTextures::get(const std::string& text, float linePixels, int align,
                                            std::uint64_t frame) {
    if (text.empty() || !(linePixels > 0) || !openFontFile()) return nullptr;
    int size = textBucket(linePixels / heightPerSize_);
    std::string key = text;
    key += '\0';
    key += std::to_string(size);
    key += '\0';
    key += static_cast<char>('1' + std::clamp(align, -1, 1));

    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame;
        return &it->second.text;
    }

    TTF_Font* f = font(size);
    if (!f) return nullptr;
    const SDL_Color white{255, 255, 255, 255};
    SDL_Surface* surface = nullptr;
    if (text.find('\n') != std::string::npos) {
        ttf().SetFontWrappedAlign(f, align < 0 ? TTF_WRAPPED_ALIGN_LEFT
                                   : align > 0 ? TTF_WRAPPED_ALIGN_RIGHT
                                               : TTF_WRAPPED_ALIGN_CENTER);
        surface = ttf().RenderUTF8_Blended_Wrapped(f, text.c_str(), white, 0);
    } else {
        surface = ttf().RenderUTF8_Blended(f, text.c_str(), white);
    }
    // A software renderer's streaming texture is plain memory that stays where it is: the renderer
    // may blend its pixels by hand. Anything else is a texture SDL draws.
    if (surface && software_ && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        if (SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0)) {
            SDL_FreeSurface(surface);
            surface = argb;
        }
    }
    const bool readable = surface && software_ && surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    SDL_Texture* texture = nullptr;
    if (readable) {
        texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, surface->w,
                                    surface->h);
        if (texture && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
            SDL_DestroyTexture(texture);
            texture = nullptr;
        }
    } else if (surface) {
        texture = SDL_CreateTextureFromSurface(renderer_, surface);
    }
    if (!texture) {
        if (!reportedRender_) logError("text: cannot render \"" + text + "\": " + SDL_GetError());
        reportedRender_ = true;
        if (surface) SDL_FreeSurface(surface);
        return nullptr;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);

    if (texts_.size() >= 2 * kMaxTexts) dropOldest(kMaxTexts, frame);
    Entry& entry = texts_[key];
    entry.text = {texture, nextTextureSerial(), surface->w, surface->h, static_cast<float>(ttf().FontHeight(f)),
                  nullptr, 0, {}};
    void* pixels = nullptr;
    int pitch = 0;
    if (readable && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
        SDL_UnlockTexture(texture);
        entry.text.pixels = static_cast<const Uint32*>(pixels);
        entry.text.pitch = pitch / 4;
        entry.text.runs = PixelRuns::of(entry.text.pixels, entry.text.pitch, surface->w, surface->h);
    }
    entry.lastUsed = frame;
    SDL_FreeSurface(surface);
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
    for (const auto& [key, entry] : texts_) newest = std::max(newest, entry.lastUsed);
    dropOldest(kMaxTexts, newest);
}

void TextTextures::dropOldest(std::size_t keep, std::uint64_t since) {
    // Texts used since `since` stay whatever their number: the frame being drawn may hold them.
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    byAge.reserve(texts_.size());
    for (auto& [key, entry] : texts_)
        if (entry.lastUsed < since) byAge.emplace_back(entry.lastUsed, key);
    keep -= std::min(keep, texts_.size() - byAge.size());
    std::sort(byAge.begin(), byAge.end());
    for (std::size_t i = 0; i + keep < byAge.size(); ++i) {
        auto it = texts_.find(byAge[i].second);
        SDL_DestroyTexture(it->second.text.texture);
        texts_.erase(it);
    }
}

}  // namespace engine::backends::sdl
