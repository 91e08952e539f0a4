#pragma once
#include <cstdint>
#include <optional>
#include <string>

// Reading the game's own settings so that a value that cannot be used never stops the game nor
// loses what was there: the unusable text is kept under "<key>.broken" (".broken2", ... when
// that is taken), one message says so, and the game goes on from the default. A value is judged by
// the text stored, whatever kind it was stored as. Each read that may write runs as one
// transaction of the store.
struct StoredSettings {
    // "ClassicHightScore" as a signed 64-bit decimal; "0" when absent.
    static std::int64_t ClassicHightScore();
    // Stores `score` as the best classic score if it beats the stored one, in one transaction.
    static void RaiseClassicHightScore(std::int64_t score);
    // "FIRSTTIME" read as a boolean ("True"/"False" in any letter case); true when absent. An
    // unusable value reads as true only while there is no saved level list to lose.
    static bool FirstTime();
    // "True" or "False" in any letter case, with white space around; none for anything else.
    static std::optional<bool> ParseBool(const std::string& text);
    // Copies `text` under a free "<key>.broken" key, logs why, and returns the key used.
    static std::string SetAside(const std::string& key, const std::string& text, const std::string& why);
};
