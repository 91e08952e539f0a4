// The level reader on any bytes: it either gives a board of valid cell codes or one bounded message
// that names the file; it never crashes, hangs or reads past what it was given.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "board/CellScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto board = CellScript::parseMap(std::string_view(reinterpret_cast<const char*>(data), size), "Maps/fuzz", error);
    if (board) {
        for (int code : board->cells)
            if (!CellScript::validCode(code)) std::abort();
    } else if (error.rfind("level file Maps/fuzz", 0) != 0 || error.size() > 400) {
        std::abort();
    }
    return 0;
}
