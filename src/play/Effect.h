#pragma once
#include <vector>

#include "board/BoardGrid.h"
#include "engine/Components.h"
#include "engine/Vec.h"

// Effect objects of the play: score numbers with the combo, attached markers, short-lived blasts.
class Effect {
public:
    static inline int bonusLighting = 0;
    static inline int SetCount = 0;

    static int comboIndex();  // 0..12 from EffectTimer::Combo
    static void SpawnNumber(engine::Vec2 pos, engine::GameObject* obj, const std::vector<engine::Sprite>& s, float time);
    static void SpawnSet(engine::GameObject* obj, engine::GameObject* SetPref, int power);
    static void SpawnStarWin(engine::GameObject* obj, engine::GameObject* StarPref, bool isshow);
    static void SpawnEnchan(engine::GameObject* obj, engine::GameObject* parent);
    static void SpawnType9(engine::GameObject* obj, engine::GameObject* parent);
    static void SpawnClock(engine::GameObject* obj, engine::GameObject* parent, engine::Vec3 q);
    // Takes the attached effect off a jewel (a power's marker goes when the power goes off).
    static void RemoveAttached(engine::GameObject* obj);
    static void SpawnBoom(engine::Vec2 pos, engine::GameObject* obj, float time);
    static void RowLighting(float y, engine::GameObject* obj);
    static void ColumnLighting(float x, engine::GameObject* obj);
    static void LightingPoint(engine::Vec3 pos, engine::GameObject* obj);

    static void describeStatics(engine::FieldVisitor& v);
};
