#pragma once
// Saved progress for the progress and end-screen tests: the shipped default list with changes.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/Api.h"
#include "progress/DataLoader.h"
#include "progress/PlayerListXml.h"
#include "progress/SettingsSerializer.h"
#include "progress/WorldData.h"

// Readable records in test failures.
inline void PrintTo(const Player& p, std::ostream* os) {
    *os << "{Level " << p.Level << ", Name " << (p.Name ? "\"" + *p.Name + "\"" : "none") << ", "
        << (p.UnLocked ? "open" : "locked") << ", Stars " << p.Stars << ", HightScore " << p.HightScore << "}";
}

namespace progress_test {

inline std::vector<Player> defaultList() {
    return PlayerListXml::ReadAll(*engine::Resources::LoadText("WorldData"), "SettingsSerializer");
}

// Stores the default list, changed by `change`, as seeded progress.
inline void storeProgress(const std::function<void(std::vector<Player>&)>& change = {}) {
    SettingsSerializer store;
    store.Maps = defaultList();
    if (change) change(store.Maps);
    store.SavePref();
    engine::Settings::SetString("FIRSTTIME", "False");
}

inline std::vector<Player> savedList() { return SettingsSerializer().LoadPref(); }

// Whether a log line contains `part`.
inline bool logged(const engine::Engine& eng, const std::string& part) {
    for (auto& line : eng.logLines)
        if (line.find(part) != std::string::npos) return true;
    return false;
}

inline void resetProgressStatics() {
    DataLoader::DataPlayer.clear();
    WorldData::world = 0;
    WorldData::Maps.clear();
}

}  // namespace progress_test
