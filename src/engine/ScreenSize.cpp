/*
 * Words the screen and picture limits for messages, and decides whether a screenshot fits by its
 * total number of pixels.
 */
#include "ScreenSize.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace engine {

std::string screenSideRange() {
    return std::to_string(kMinScreenSide) + " to " + std::to_string(kMaxScreenSide) + " pixels a side";
}

std::string pictureProblem(int width, int height, float density) {
    // Rounded as the offscreen drawing rounds its surface's sides.
    const double d = density > 0 ? density : 1.0;
    // The lower bound matters at tiny densities: 16 at 0.01 rounds to 0 and becomes 1.
    const auto w = static_cast<std::int64_t>(std::max(1.0, std::round(width * d)));
    const auto h = static_cast<std::int64_t>(std::max(1.0, std::round(height * d)));
    // Only the product counts: 8192 x 2048 at density 2 gives 16384 x 4096, exactly the limit, and
    // fits.
    if (w * h <= kMaxPicturePixels) return "";
    char shown[16];
    std::snprintf(shown, sizeof shown, "%g", d);
    return "a screenshot of the " + std::to_string(width) + " x " + std::to_string(height) + " screen at density " +
           shown + " would be " + std::to_string(w) + " x " + std::to_string(h) + " pixels, more than the " +
           std::to_string(kMaxPicturePixels) + " (" + std::to_string(kMaxScreenSide) + " x " +
           std::to_string(kMaxScreenSide) + ") a picture may have";
}

}  // namespace engine
