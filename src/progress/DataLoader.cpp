#include "progress/DataLoader.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <stdexcept>

#include "engine/Api.h"
#include "progress/PlayerListXml.h"
#include "progress/SettingsSerializer.h"
#include "progress/StoredSettings.h"

using namespace engine;

namespace {
// Initialising this constant registers describeStatics before any DataLoader object exists; the
// comma expression gives the bool its value.
const bool registered = (StaticFields::Register("DataLoader", &DataLoader::describeStatics), true);

const char* const kDefaultData = "WorldData";

// The default list's text and records, or what is wrong with it.
struct DefaultData {
    std::string text;
    std::vector<Player> records;
    std::string error;
};

// An empty error is the sign of success. When the list is too short, records is still filled, so
// callers test error first.
DefaultData readDefaultData() {
    DefaultData d;
    auto text = Resources::LoadText(kDefaultData);
    if (!text) {
        d.error = "missing or unreadable";
        return d;
    }
    d.text = std::move(*text);
    try {
        d.records = PlayerListXml::ReadAll(d.text, "SettingsSerializer");
    } catch (const std::runtime_error& e) {
        d.error = e.what();
        return d;
    }
    if (static_cast<int>(d.records.size()) < DataLoader::kLevels)
        d.error = "holds " + std::to_string(d.records.size()) + " level records, " +
                  std::to_string(DataLoader::kLevels) + " expected";
    return d;
}

void reportDefaultData(const DefaultData& d) {
    Log::Error(Resources::fullPath(kDefaultData) + ": " + d.error +
               "; the default progress cannot be set up (tried again at the next start)");
}
}  // namespace

// DataPlayer is static and outlives this object, and SaveDataToList appends, so without the clear
// a second visit would double the list.
void DataLoader::Start() {
    DataPlayer.clear();
    SaveDataToList();
}

bool DataLoader::DataDefaultLoader() {
    DefaultData d = readDefaultData();
    if (!d.error.empty()) {
        reportDefaultData(d);
        return false;
    }
    // Another copy of the game may have seeded the store, and won a level, since this one looked.
    Settings::Atomically([text = std::move(d.text)] {
        if (!Settings::HasKey("DATA")) Settings::SetString("DATA", text);
        Settings::SetString("FIRSTTIME", "False");
    });
    return true;
}

std::vector<Player> DataLoader::DefaultList() {
    DefaultData d = readDefaultData();
    if (!d.error.empty()) {
        reportDefaultData(d);
        return {};
    }
    // The move is needed because records is a member of a local; returning it plainly would copy
    // the list.
    return std::move(d.records);
}

namespace {

// The records of a whole stored list; none when the list must be seeded or mended first.
std::optional<std::vector<Player>> wholeList(const PlayerListXml::Reading& reading) {
    if (!reading.error.empty() || static_cast<int>(reading.records.size()) < DataLoader::kLevels) return std::nullopt;
    std::vector<Player> list;
    list.reserve(reading.records.size());
    for (const auto& r : reading.records) list.push_back(*r);
    return list;
}

// Keeps every record of `reading` that could be read, takes the others from the default list, and
// stores the result as text (the unusable text kept aside; `asText`: whether it was stored as text).
std::vector<Player> mendedList(const std::string& text, bool asText, const PlayerListXml::Reading& reading) {
    const int count = static_cast<int>(reading.records.size());
    std::vector<Player> defaults = DataLoader::DefaultList();
    std::vector<Player> mended;
    int kept = 0;
    const int size = std::max(count, DataLoader::kLevels);
    for (int i = 0; i < size; ++i) {
        if (i < count && reading.records[i]) {
            mended.push_back(*reading.records[i]);
            ++kept;
        } else if (i < static_cast<int>(defaults.size())) {
            mended.push_back(defaults[i]);
        } else {
            break;
        }
    }
    const std::string levels = std::to_string(DataLoader::kLevels);
    std::string why = reading.error;
    if (why.empty() && count < DataLoader::kLevels)
        why = "holds " + std::to_string(count) + " level records, " + levels + " expected";
    if (!asText) why = "it is not stored as text" + (why.empty() ? "" : " and " + why);
    if (static_cast<int>(mended.size()) < DataLoader::kLevels) {
        Log::Error("saved setting \"DATA\": " + why + "; left as it is, since the default list cannot mend it");
        return mended;
    }
    kept = std::min(kept, DataLoader::kLevels);
    StoredSettings::SetAside("DATA", text,
                             why + "; " + (kept == DataLoader::kLevels
                                               ? "every level record kept"
                                               : std::to_string(kept) + " of " + levels +
                                                     " level records kept, the others taken from the default list"));
    SettingsSerializer store;
    store.Maps = mended;
    store.SavePref();
    return mended;
}

// The stored list, seeded or mended where it must be; run inside a transaction of the store.
std::vector<Player> seededOrMendedList() {
    // A list that is already there is never replaced by the default one, whatever "FIRSTTIME"
    // says: seeding only ever fills an empty store.
    const bool first = StoredSettings::FirstTime();
    if (!Settings::HasKey("DATA")) {
        if (!DataLoader::DataDefaultLoader()) return {};
    } else if (first) {
        Settings::SetString("FIRSTTIME", "False");
    }
    // A list stored as another kind is read all the same, and stored again as text.
    const std::string text = Settings::GetRaw("DATA").value_or("");
    const bool asText = Settings::HasString("DATA");
    PlayerListXml::Reading reading = PlayerListXml::Read(text, "SettingsSerializer");
    if (auto list = wholeList(reading); list && asText) return std::move(*list);
    return mendedList(text, asText, reading);
}

}  // namespace

std::vector<Player> DataLoader::StoredList() {
    // The usual case, a whole list already seeded, is read without taking the store for writing.
    const auto firstTime = Settings::GetRaw("FIRSTTIME");
    if (firstTime && StoredSettings::ParseBool(*firstTime) == false && Settings::HasString("FIRSTTIME") &&
        Settings::HasString("DATA"))
        if (auto list = wholeList(PlayerListXml::Read(Settings::GetRaw("DATA").value_or(""), "SettingsSerializer")))
            return std::move(*list);
    auto list = std::make_shared<std::vector<Player>>();
    Settings::Atomically([list] { *list = seededOrMendedList(); });
    return *list;
}

void DataLoader::SaveDataToList() {
    std::vector<Player> list = StoredList();
    const int n = std::min(static_cast<int>(list.size()), kLevels);
    DataPlayer.insert(DataPlayer.end(), list.begin(), list.begin() + n);
    setWorldUnlock();
}

// World 1 covers indexes 99 to 197. The range is clipped to the list, so a world beyond its end
// counts 0.
int DataLoader::UnlockCount(const std::vector<Player>& l, int worldindex) {
    const int first = kLevelsPerWorld * worldindex;
    const int last = std::min(first + kLevelsPerWorld, static_cast<int>(l.size()));
    int count = 0;
    for (int i = std::max(first, 0); i < last; ++i)
        if (l[i].UnLocked) ++count;
    return count;
}

void DataLoader::setWorldUnlock() {
    // Neither branch restores what the other hides, so this expects the worlds in their initial
    // scene state.
    for (int w = 0; w < static_cast<int>(worlds.size()); ++w) {
        GameObject* world = worlds[w].get();
        if (!world || world->childCount() < 2) continue;
        const int f = kLevelsPerWorld * w;
        // A world is open when its first level is, which is index 0, 99 or 198 for the first
        // three.
        if (f < static_cast<int>(DataPlayer.size()) && DataPlayer[f].UnLocked) {
            world->GetChild(0)->SetActive(false);
            if (auto* counter = world->GetChild(1)->GetComponent<TextLabel>())
                counter->text = std::to_string(UnlockCount(DataPlayer, w)) + "/99";
        } else {
            if (auto* collider = world->GetComponent<BoxCollider>()) collider->enabled = false;
            world->GetChild(1)->SetActive(false);
        }
    }
}

void DataLoader::describe(FieldVisitor& v) { v.refs("worlds", worlds); }

void DataLoader::describeStatics(FieldVisitor& v) {
    // The list in brief: its size, and per level whether it is open and its stars.
    int size = static_cast<int>(DataPlayer.size());
    std::vector<int> unlocked, stars;
    for (const Player& p : DataPlayer) {
        unlocked.push_back(p.UnLocked ? 1 : 0);
        stars.push_back(p.Stars);
    }
    v.field("DataPlayer.size", size);
    v.field("DataPlayer.UnLocked", unlocked);
    v.field("DataPlayer.Stars", stars);
}
