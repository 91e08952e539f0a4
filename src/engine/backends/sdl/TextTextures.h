#pragma once
// Rendered label texts. Texts are rendered white at a font size from a small set of steps and
// tinted and scaled when drawn, so a fading or growing label reuses one texture. Texts not drawn
// for a while are freed.
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "PixelRuns.h"
#include "TrueTypeFont.h"

namespace engine::backends::sdl {

class TextTextures {
public:
    static constexpr const char* kFallbackFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

    TextTextures(SDL_Renderer* renderer, std::string fontPath);
    ~TextTextures();
    TextTextures(const TextTextures&) = delete;
    TextTextures& operator=(const TextTextures&) = delete;

    struct Text {
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        int width = 0, height = 0;  // texture pixels
        float lineHeight = 0;       // the font's line height in texture pixels
        // Software renderers: the texture's own ARGB8888 pixels, for drawing them by hand.
        const Uint32* pixels = nullptr;
        int pitch = 0;  // in pixels
        PixelRuns runs;
    };
    // `text` for drawing with a line height of `linePixels` output pixels; null when no font opens.
    const Text* get(const std::string& text, float linePixels, int align, std::uint64_t frame);
    void evictUnusedSince(std::uint64_t frame);
    void clear();
    std::size_t size() const { return texts_.size(); }

private:
    struct Entry {
        Text text;
        std::uint64_t lastUsed = 0;
    };
    bool openFontFile();
    void dropOldest(std::size_t keep, std::uint64_t since);  // to `keep` texts, none used since `since`

    static constexpr std::size_t kMaxTexts = 512;
    SDL_Renderer* renderer_;
    bool software_ = false;  // textures are memory the program may read
    std::string fontPath_;
    bool tried_ = false;
    std::unique_ptr<TrueTypeFont> font_;  // one font serves every size
    float heightPerSize_ = 0;             // font line height per pixel of size
    std::unordered_map<std::string, Entry> texts_;
    bool reportedRender_ = false;
};

}  // namespace engine::backends::sdl
