#pragma once
#include <string>

// One game of the catalogue document. A key that is missing, or holds the wrong kind of value,
// leaves its field at the default.
struct Model {
    int id = 0;         // the game's identifier; kept, used by nothing
    std::string url;    // opened when the entry is tapped
    std::string icon;   // address of the icon image
    std::string title;  // shown as the entry's title
    bool operator==(const Model&) const = default;
};
