#pragma once
#include <cstdint>
#include <optional>
#include <string>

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
