#pragma once
// The sizes a screen may have, wherever the size comes from (--window-size, a recording, an input
// script), and the pixels a picture of it may have: small enough to be held in memory, large
// enough for any display.
#include <cstdint>
#include <string>

namespace engine {

constexpr int kMinScreenSide = 16;
constexpr int kMaxScreenSide = 8192;
// A picture (a screenshot: the screen's sides times the density) of at most 8192 x 8192 pixels,
// 256 MiB of colour; drawing the largest takes about 1.1 GB in all.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{kMaxScreenSide} * kMaxScreenSide;

inline bool screenSideFits(std::int64_t side) { return side >= kMinScreenSide && side <= kMaxScreenSide; }
// "16 to 8192 pixels a side", for messages.
std::string screenSideRange();

// "" when a picture of a `width` x `height` screen at `density` (image pixels per screen pixel,
// along each side) fits, else what is wrong with it, e.g. "a screenshot of the 8192 x 8192 screen
// at density 4 would be 32768 x 32768 pixels, more than the 67108864 (8192 x 8192) a picture may have".
std::string pictureProblem(int width, int height, float density);

}  // namespace engine
