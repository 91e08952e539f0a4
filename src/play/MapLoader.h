#pragma once
#include <cstdint>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "progress/Player.h"

// The play set-up on "Screen": which game is in play, its time and score, and the start sequence.
class MapLoader : public engine::BehaviourT<MapLoader> {
public:
    // Class-level state of the game in play; set once per process, kept across scene loads.
    static inline std::uint8_t Mode = 1;  // 1 level mode, 0 classic mode
    static inline Player MapPlayer;
    static inline float TIMEPLAYER = 200;
    static inline float time = 200;
    static inline std::int64_t score = 0;
    static inline int CellNotEmpty = 0;
    static inline bool Starwin = false;
    static inline ObjRef starwin;

    // Scene references
    engine::Ref<engine::SpriteDisplay> BackGround;
    std::vector<engine::Sprite> BackGroundSprite;
    std::vector<engine::Ref<engine::TextLabel>> TextMenu;  // [0] score, [1] best score, [2] level number
    std::vector<ObjRef> lv;                                // level banner templates: [0] word, [1] number
    std::vector<engine::Sprite> numbersprite;              // digits 0-9
    std::vector<ObjRef> GoalCard;                          // goal card templates: [0] level mode, [1] classic

    void Awake() override;
    void Start() override;
    engine::Routine setup();
    void setbackground();
    void setLvlabel();
    void showGoal();
    void Scoreupdate();
    // The top bar's best score, when a win has raised it.
    static void ShowBest(std::int64_t best);

    // A new classic game from classic level `level` with the score at 0: its record carries the
    // best classic score.
    static void NewClassicGame(int level = 1);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
