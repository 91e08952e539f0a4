/*
 * Keeps a level list as one XML string in the settings store. SavePref stores what text() builds
 * from Maps, and LoadPref parses it back under the same root name.
 */
#include "progress/SettingsSerializer.h"

#include <stdexcept>

#include "engine/Api.h"
#include "progress/PlayerListXml.h"

using namespace engine;

std::string SettingsSerializer::text() const { return PlayerListXml::Write("SettingsSerializer", Maps, "key", key); }

void SettingsSerializer::SavePref() { Settings::SetString(key, text()); }

std::vector<Player> SettingsSerializer::LoadPref() const {
    try {
        return PlayerListXml::ReadAll(Settings::GetString(key, ""), "SettingsSerializer");
    } catch (const std::runtime_error& e) {
        throw std::runtime_error("the saved level list \"" + key + "\": " + e.what());
    }
}

void SettingsSerializer::Update(int lv, const Player& map) {
    // Levels count from 1: in a list of 297, 297 is index 296, while 0 and 298 throw.
    if (lv < 1 || lv > static_cast<int>(Maps.size()))
        throw std::out_of_range("no level " + std::to_string(lv) + " in a list of " + std::to_string(Maps.size()));
    Maps[lv - 1] = map;
    SavePref();
}
