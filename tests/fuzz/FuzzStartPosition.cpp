// The start-position reader (--board) on any bytes: a grid of jewel types or draws, or one bounded
// message naming the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "scenes/Launch.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto board = game::parseBoard(std::string(reinterpret_cast<const char*>(data), size), "fuzz.board", error);
    if (board) {
        // A draw, a colour jewel (0-6, in the hundreds with a power 1-4), a colour bomb or the star.
        for (int v : board->cells) {
            const bool colour = v >= 0 && v % 100 <= 6 && v / 100 <= 4;
            if (v != -1 && v != 9 && v != 99 && !colour) std::abort();
        }
    } else if (error.rfind("fuzz.board", 0) != 0 || error.size() > 400) {
        std::abort();
    }
    return 0;
}
