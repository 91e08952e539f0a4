#pragma once
#include <string>
#include <vector>

#include "progress/Player.h"

// The level list kept as XML text in the settings store.
class SettingsSerializer {
public:
    std::vector<Player> Maps;
    std::string key = "DATA";

    // Stores the whole list under `key`, in one write.
    void SavePref();
    // The list stored under `key` (it does not change `Maps`). Throws std::runtime_error, naming
    // the key and what is wrong, when the text is absent or not such a list.
    std::vector<Player> LoadPref() const;
    // Replaces the record of level `lv` (index lv - 1) and saves; throws std::out_of_range and
    // stores nothing when there is no such record.
    void Update(int lv, const Player& map);

    // The text SavePref stores.
    std::string text() const;
};
