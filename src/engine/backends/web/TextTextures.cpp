/*
 * Caches one texture for each combination of text, font size step and alignment. get() builds a
 * key from the three, returns the stored entry or has the browser draw a new one, and stamps it
 * with the frame. evictUnusedSince() frees entries by that stamp, and dropOldest() bounds their
 * number.
 */
#include "TextTextures.h"

#include <algorithm>
#include <vector>

#include "../Letterbox.h"
#include "Browser.h"

namespace engine::backends::web {

TextTextures::~TextTextures() {
    for (auto& [key, entry] : texts_) glDeleteTextures(1, &entry.text.texture);
}

const TextTextures::Text* TextTextures::get(const std::string& text, float linePixels, int align,
                                            std::uint64_t frame) {
    float heightPerSize = lodestar_font_line_height();
    // Written as negated comparisons, these tests turn away NaN as well as zero and negatives,
    // before the division below.
    if (text.empty() || !(linePixels > 0) || !(heightPerSize > 0)) return nullptr;
    int size = textBucket(linePixels / heightPerSize);
    std::string key = text;
    key += '\0';
    key += std::to_string(size);
    key += '\0';
    // Alignments -1, 0 and 1 become the characters 0, 1 and 2.
    key += static_cast<char>('1' + std::clamp(align, -1, 1));
    if (auto it = texts_.find(key); it != texts_.end()) {
        it->second.lastUsed = frame;
        return &it->second.text;
    }

    int metrics[4] = {};
    GLuint texture = lodestar_text_texture(text.c_str(), size, std::clamp(align, -1, 1), metrics);
    if (!texture) return nullptr;
    // Trimming comes before the insertion, so the new entry cannot be dropped: 1024 texts shrink
    // to 512, then this one is added. Pointers returned earlier for dropped texts become invalid.
    if (texts_.size() >= 2 * kMaxTexts) dropOldest(kMaxTexts);
    Entry& entry = texts_[key];
    entry.text = {texture, metrics[0], metrics[1], static_cast<float>(metrics[2]), metrics[3]};
    entry.lastUsed = frame;
    return &entry.text;
}

std::size_t TextTextures::bytes() const {
    std::size_t total = 0;
    for (const auto& [key, entry] : texts_)
        total += static_cast<std::size_t>(entry.text.width) * static_cast<std::size_t>(entry.text.height) * 4;
    return total;
}

void TextTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto it = texts_.begin(); it != texts_.end();) {
        if (it->second.lastUsed < frame) {
            glDeleteTextures(1, &it->second.text.texture);
            it = texts_.erase(it);
        } else {
            ++it;
        }
    }
    if (texts_.size() > kMaxTexts) dropOldest(kMaxTexts);
}

void TextTextures::dropOldest(std::size_t keep) {
    std::vector<std::pair<std::uint64_t, std::string>> byAge;
    byAge.reserve(texts_.size());
    for (auto& [key, entry] : texts_) byAge.emplace_back(entry.lastUsed, key);
    std::sort(byAge.begin(), byAge.end());
    // Adding keep to i avoids an unsigned underflow when there are fewer texts than keep.
    for (std::size_t i = 0; i + keep < byAge.size(); ++i) {
        auto it = texts_.find(byAge[i].second);
        glDeleteTextures(1, &it->second.text.texture);
        texts_.erase(it);
    }
}

}  // namespace engine::backends::web
