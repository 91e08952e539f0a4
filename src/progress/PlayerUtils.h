#pragma once
#include <string>
#include <vector>

#include "progress/Player.h"

// The level list kept in an XML file of its own (for tools and exports; the game itself keeps
// its list in the settings store).
class PlayerUtils {
public:
    std::vector<Player> Maps;
    std::string path;

    // Writes the list to `path`: a new file beside the old one, then renamed over it, so a
    // failure leaves the old file whole. Throws std::runtime_error naming the file.
    void Save();
    // The list in the file at `path`; throws std::runtime_error naming the file and the fault.
    std::vector<Player> load() const;
    // Replaces the first record with the same level (if any), then saves.
    void Update(const Player& map);
};
