#pragma once
#include <string>

#include "engine/Translations.h"

// A short line near the bottom of the screen that tells the player what a tap did, or why it did
// nothing ("Could not open the store page", "Win level 12 to open"). The engine draws it over the
// scene for a moment; a line shown again while up starts its time afresh. Every line the game shows
// this way is written here.
class Notice {
public:
    static constexpr float kSeconds = 1.8f;  // how long a line stays up, its fades included

    static void Show(const std::string& text);
    // The line up now, or "".
    static const std::string& Shown();
    // A page opened earlier that could not be shown after all (the opener gave up) is said too;
    // asked once a frame where pages are opened.
    static void SayFailedOpens();

    // What the player sees, by occasion.
    static std::string StorePageFailed() { return engine::tr("Could not open the store page"); }
    static std::string LockedLevel(int previousLevel) {
        // TRANSLATORS: said when a locked level is tapped: the level before it opens it
        return engine::fill(engine::tr("Win level {level} to open"), {{"level", std::to_string(previousLevel)}});
    }
    static std::string LockedWorld(const std::string& previousWorld) {
        // TRANSLATORS: said when a locked world is tapped; {world} is the world before it, by name
        return engine::fill(engine::tr("Win level 99 of {world} to open"), {{"world", previousWorld}});
    }
};
