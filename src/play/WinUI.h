#pragma once
#include <cstdint>
#include <vector>

#include "play/ScreenButtons.h"
#include "progress/Player.h"

// The win screen: adds the time bonus, shows the final score, the best score and one to three
// stars, saves the result and opens the next level. Buttons: "menu", "restart", "next".
class WinUI : public engine::BehaviourT<WinUI, ScreenButtons> {
public:
    std::vector<engine::Ref<engine::TextLabel>> text;  // [0] final score, [1] best score, [2] time bonus
    std::vector<ObjRef> star;                          // the three star places
    ObjRef goldStar;                                   // template of an earned star
    ObjRef StarParent;
    std::int64_t score = 0;
    std::int64_t best = 0;  // the best score shown: the saved best once the win is saved
    // Set when the save moved the play on to the next level's record (there is one).
    bool nextLevel = false;
    // The level just won, with its new best values: what "restart" plays again.
    Player wonLevel;

    void Start() override;
    void Update() override;
    void ButtonAction(const std::string& buttonname) override;
    void holdeffect(const std::string& nameobj) override;
    int setStar(std::int64_t s);
    void spawnStar(engine::Vec3 position);
    void SavePlayer();
    void NextGame();

    // The star rating of a final score: 1 up to 60000, 2 up to 80000, 3 above.
    static int starsFor(std::int64_t s);
    // Whole seconds left count 500 points each; a part of a second counts nothing.
    static std::int64_t timeBonus(float secondsLeft);

    void describe(engine::FieldVisitor& v) override;

private:
    int stars = 0;
    engine::Routine countUp(std::int64_t finalScore, std::int64_t oldBest, std::int64_t best, std::int64_t bonus);
    engine::Routine arriveStars(int n);
};
