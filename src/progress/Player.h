#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "engine/Fields.h"

// One level's progress record.
struct Player {
    int Level = 0;
    std::optional<std::string> Name;  // the level file's name; "classic" for classic records
    bool UnLocked = false;
    int Stars = 0;
    std::int64_t HightScore = 0;

    const std::string& name() const {
        static const std::string none;
        return Name ? *Name : none;
    }
    bool operator==(const Player&) const = default;
};

// Lists a record's fields as "PREFIX.Level", "PREFIX.Name", ... for the state dump.
inline void describePlayer(engine::FieldVisitor& v, const std::string& prefix, Player& p) {
    std::string name = p.name();
    v.field((prefix + ".Level").c_str(), p.Level);
    v.field((prefix + ".Name").c_str(), name);
    v.field((prefix + ".UnLocked").c_str(), p.UnLocked);
    v.field((prefix + ".Stars").c_str(), p.Stars);
    v.field((prefix + ".HightScore").c_str(), p.HightScore);
}
