#pragma once
#include "board/BoardGrid.h"
#include "engine/Behaviour.h"

// Paces the board: one drop pass and refill after destruction pauses, and the star release.
class Process : public engine::BehaviourT<Process> {
public:
    static inline float DropTimer = 0;
    static inline bool showstar = false;

    bool isdroped = true;
    bool one = false;
    ObjRef star;     // template of the star visual
    ObjRef stareff;  // template of the flying star

    void Start() override;
    void Update() override;
    void ShowStar();
    engine::Routine AddStarWin();
    static int MaxCell(int x);
    static bool ColumnNull(int x);

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
