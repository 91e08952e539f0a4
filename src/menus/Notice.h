#pragma once
#include <string>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"

// A short line near the bottom of the screen that tells the player what a tap did, or why it did
// nothing ("Could not open the store page", "Win level 12 to open"). Each scene that taps can go
// wrong in has one; a line shown again while up starts its time afresh. Every line it shows is
// written here.
class Notice : public engine::BehaviourT<Notice> {
public:
    static constexpr float kSeconds = 1.8f;  // how long a line stays up (its fade included)

    ObjRef plate;                         // the line's plate, shown while a line is up
    engine::Ref<engine::TextLabel> line;  // on the plate

    void Awake() override;
    // A page opened earlier that could not be shown after all is said here too.
    void Update() override;
    // Shows `text` on the scene's notice; a scene without one shows nothing.
    static void Show(const std::string& text);
    // What the player sees, by occasion.
    static std::string StorePageFailed() { return "Could not open the store page"; }
    static std::string LockedLevel(int previousLevel) {
        return "Win level " + std::to_string(previousLevel) + " to open";
    }
    static std::string LockedWorld(const std::string& previousWorld) {
        return "Win level 99 of " + previousWorld + " to open";
    }

    void describe(engine::FieldVisitor& v) override;

private:
    static inline engine::Ref<Notice> current;
    int shown_ = 0;  // counts the lines shown, so only the latest one hides the plate
    engine::Routine hideLater(int which);
};
