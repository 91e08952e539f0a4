#pragma once
#include <vector>

#include "play/ScreenButtons.h"

// The lose screen: the score and the best score; keeps the best classic score. Buttons: "menu",
// "restart". A button acts as soon as it is pressed.
class LoseUI : public engine::BehaviourT<LoseUI, ScreenButtons> {
public:
    std::vector<engine::Ref<engine::TextLabel>> text;  // [0] score, [1] best score, [2] what the play came to

    void Start() override;
    void Update() override;
    void ButtonAction(const std::string& buttonname) override;
    // A new classic game, from classic level 1 with the score at 0.
    void classicmode();

    void describe(engine::FieldVisitor& v) override;
};
