#include "progress/WinSave.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Api.h"
#include "progress/DataLoader.h"
#include "progress/SettingsSerializer.h"

using namespace engine;

WinSave WinSave::Save(const Player& played, std::int64_t score, int stars) {
    auto result = std::make_shared<WinSave>();
    Settings::Atomically([result, played, score, stars] {
        *result = WinSave();
        const int L = played.Level;
        std::vector<Player> list = DataLoader::StoredList();
        if (L < 1 || static_cast<int>(list.size()) < L) return;
        // A level file tried out in place of a level (--map) is played, not saved over the real one.
        if (list[L - 1].name() != played.name()) {
            result->outcome = Outcome::OtherLevelFile;
            return;
        }
        // Merged with what is stored now, which another copy may have raised since the play began.
        Player& won = list[L - 1];
        won.HightScore = std::max({won.HightScore, played.HightScore, score});
        won.Stars = std::max({won.Stars, played.Stars, stars});
        won.UnLocked = true;
        const bool hasNext = L < DataLoader::kLevels && L < static_cast<int>(list.size());
        if (hasNext) list[L].UnLocked = true;
        result->outcome = Outcome::Saved;
        result->won = won;
        if (hasNext) result->next = list[L];
        // The won level and the level it opens go into the store in one write.
        SettingsSerializer store;
        store.Maps = std::move(list);
        store.SavePref();
    });
    return *result;
}
