#pragma once
#include <cstdint>
#include <string>

// Reading the game's own settings so that a value that cannot be used never stops the game nor
// loses what was there: the unusable text is kept under "<key>.broken" (".broken2", ... when
// that is taken), one message says so, and the game goes on from the default.
struct StoredSettings {
    // "ClassicHightScore" as a signed 64-bit decimal; "0" when absent.
    static std::int64_t ClassicHightScore();
    // "FIRSTTIME" read as a boolean ("True"/"False" in any letter case); true when absent. An
    // unusable value reads as true only while there is no saved level list to lose.
    static bool FirstTime();
    // Copies `text` under a free "<key>.broken" key, logs why, and returns the key used.
    static std::string SetAside(const std::string& key, const std::string& text, const std::string& why);
};
