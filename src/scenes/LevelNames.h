#pragma once
#include <string>

namespace game {

// Level files are named by world and place: level L of the game is file "WNN", where W is its
// world 1-3 and NN its number 01-99 within the world (level 1 is "101", level 100 is "201",
// level 297 is "399"). The first character is the world digit, which picks the background.
inline std::string levelFileName(int level) {
    int world = (level - 1) / 99 + 1;
    int within = (level - 1) % 99 + 1;
    return std::to_string(world) + (within < 10 ? "0" : "") + std::to_string(within);
}

}  // namespace game
