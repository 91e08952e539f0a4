/*
 * A repeating timer zeroes the shared Combo when nothing has cleared isResetCombo since the
 * previous tick.
 */
#pragma once
#include "engine/Behaviour.h"

// Resets the combo after a quiet spell.
class EffectTimer : public engine::BehaviourT<EffectTimer> {
public:
    static inline int Combo = 0;
    // Clearing it spares the combo at the next tick, which sets it again.
    static inline bool isResetCombo = true;

    float ComboResetTime = 1.2f;

    void Awake() override;
    engine::Routine ResetCombo();

    void describe(engine::FieldVisitor& v) override;
    static void describeStatics(engine::FieldVisitor& v);
};
