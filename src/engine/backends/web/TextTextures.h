#pragma once
// Label texts drawn by the browser with the game's font. Texts are drawn white at a font size from
// a small set of steps and tinted and scaled when drawn, so a fading or growing label reuses one
// texture. Texts not drawn for a while are freed.
#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

namespace engine::backends::web {

class TextTextures {
public:
    TextTextures() = default;
    ~TextTextures();
    TextTextures(const TextTextures&) = delete;
    TextTextures& operator=(const TextTextures&) = delete;

    struct Text {
        GLuint texture = 0;
        int width = 0, height = 0;  // texture pixels
        float lineHeight = 0;       // one line's height in texture pixels
        int margin = 0;             // blank texture pixels left and right of the text
    };
    // `text` for drawing with a line height of `linePixels` pixels; null when there is nothing to draw.
    const Text* get(const std::string& text, float linePixels, int align, std::uint64_t frame);
    void evictUnusedSince(std::uint64_t frame);
    // The WebGL context was lost: its textures are gone.
    void forgetTextures() { texts_.clear(); }
    std::size_t bytes() const;

private:
    struct Entry {
        Text text;
        std::uint64_t lastUsed = 0;
    };
    static constexpr std::size_t kMaxTexts = 512;
    void dropOldest(std::size_t keep);
    std::unordered_map<std::string, Entry> texts_;
};

}  // namespace engine::backends::web
