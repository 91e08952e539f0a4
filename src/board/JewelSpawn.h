#pragma once
#include <array>
#include <optional>
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Behaviour.h"
#include "engine/Components.h"
#include "input/Supporter.h"

class Jewel;

// Creates jewels: the initial fill, the reshuffle and the refill after each drop pass.
class JewelSpawn : public engine::BehaviourT<JewelSpawn> {
public:
    static inline BoardGrid<ObjRef> JewelList;
    static inline std::array<int, kBoardCols> posX{};
    static inline bool spawnStart = true;
    static inline bool isRespawn = false;
    // A start position for the first fill (from the command line): a type per cell, -1 = random;
    // a power to go with it in the hundreds (100 bomb, 200 row and 300 column lightning, 400 clock).
    static inline std::optional<BoardGrid<int>> startBoard;

    std::vector<engine::Sprite> JewelSprites;
    ObjRef JewelTemplate;
    ObjRef parent;  // the jewel parent
    ObjRef clock;   // template of the clock visual
    ObjRef star;    // template of the star visual
    Supporter sp;

    void Awake() override;
    void Update() override;
    void Respawn();
    void StartGameSpawn(const BoardGrid<int>& map);
    int RandomJewel();
    void Spawn(int x, int y);
    void SpawnJe();
    // The jewel on a board position, or nullptr (also off the board).
    static Jewel* jewelAt(int x, int y);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);

    // A board on which no move turns up after this many fills in a row is treated as a broken level.
    static constexpr int kMaxFills = 200;

private:
    engine::Vec2 pendingStar{-1, -1};  // where the star jewel stood before the board was emptied
    void clearBoard();
    void fillOnce(const BoardGrid<int>& map);
    void giveUp();
    void givePower(Jewel& jewel, int power);
};
