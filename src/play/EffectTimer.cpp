#include "play/EffectTimer.h"

#include "engine/Api.h"

using namespace engine;

namespace {
const bool registered = (StaticFields::Register("EffectTimer", &EffectTimer::describeStatics), true);
}

void EffectTimer::Awake() {
    Combo = 0;
    StartCoroutine(ResetCombo());
}

Routine EffectTimer::ResetCombo() {
    // The combo ends at the first tick after a whole quiet tick: 1.2 s to 2.4 s after the last number.
    for (;;) {
        co_await wait(ComboResetTime);
        if (isResetCombo) Combo = 0;
        isResetCombo = true;
    }
}

void EffectTimer::describe(FieldVisitor& v) { v.field("ComboResetTime", ComboResetTime); }

void EffectTimer::describeStatics(FieldVisitor& v) {
    v.field("Combo", Combo);
    v.field("isResetCombo", isResetCombo);
}
