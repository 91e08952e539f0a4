/*
 * Fills the level-select pages with buttons for one world's levels. Start makes sure the shared
 * progress list is loaded, copies the chosen world's slice of it into the static Maps, then walks
 * the pages in order. The counter dem runs on across pages, so it is both the next slot and the
 * index into Maps.
 */
#include "progress/WorldData.h"

#include <algorithm>

#include "engine/Api.h"
#include "progress/DataLoader.h"
#include "progress/level.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("WorldData", &WorldData::describeStatics), true);

constexpr int kPages = 5;
constexpr int kRows = 5;
constexpr float kRowStep = 0.8f;
constexpr float kColumns[] = {-1, 0, 1, 2};
}  // namespace

void WorldData::Start() {
    // Opened without the world scene first (a start straight at this scene), the list has not
    // been loaded yet.
    if (static_cast<int>(DataLoader::DataPlayer.size()) < DataLoader::kLevels) {
        std::vector<Player> list = DataLoader::StoredList();
        // Capped at kLevels, so surplus stored records are dropped; a shorter list is taken whole.
        const int n = std::min(static_cast<int>(list.size()), DataLoader::kLevels);
        DataLoader::DataPlayer.assign(list.begin(), list.begin() + n);
    }
    // Maps is static and the loader only appends, so without this a second visit would show the
    // earlier records.
    Maps.clear();
    WorldMapdataloader();
    dem = 0;
    for (int i = 0; i < kPages; ++i) LoadLevelToGroup(i);
}

void WorldData::WorldMapdataloader() {
    // With 99 levels a world, world 1 starts at index 99, the record of level 100.
    const int first = DataLoader::kLevelsPerWorld * std::clamp(world, 0, 2);
    for (int k = 0; k < DataLoader::kLevelsPerWorld; ++k)
        if (first + k < static_cast<int>(DataLoader::DataPlayer.size()))
            Maps.push_back(DataLoader::DataPlayer[first + k]);
}

void WorldData::LoadLevelToGroup(int i) {
    for (int r = 0; r < kRows; ++r) {
        const float y = -kRowStep * static_cast<float>(r);
        for (float x : kColumns) {
            // Five pages of 5 x 4 give 100 slots for 99 levels, so the last slot stays empty.
            if (dem >= DataLoader::kLevelsPerWorld) return;
            InsLevel(dem, i, x, y);
            ++dem;
        }
    }
}

void WorldData::InsLevel(int lv, int groupindex, float x, float y) {
    GameObject* templ = levelprefeb.get();
    if (!templ || lv >= static_cast<int>(Maps.size()) || groupindex >= static_cast<int>(groupparent.size())) return;
    GameObject* page = groupparent[groupindex].get();
    if (!page) return;
    GameObject* button = Object::Instantiate(templ);
    if (auto* b = button->GetComponent<level>()) b->map = Maps[lv];
    button->SetParent(page);
    button->localPosition = {x, y, 0};
}

void WorldData::describe(FieldVisitor& v) {
    v.ref("levelprefeb", levelprefeb);
    v.refs("groupparent", groupparent);
    v.field("dem", dem);
}

void WorldData::describeStatics(FieldVisitor& v) {
    v.field("world", world);
    int size = static_cast<int>(Maps.size());
    v.field("Maps.size", size);
}
