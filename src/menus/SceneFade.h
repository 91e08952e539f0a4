#pragma once
#include "engine/Behaviour.h"
#include "engine/Components.h"

// The change from one scene to the next: the new scene comes up out of the night the splash fades
// to, in a quarter of a second, so that home, worlds, levels and play read as one place. It draws
// over the scene and takes no input: the new scene can be played from its first frame. One lives
// for the whole run; a second copy that a scene brings along removes itself.
class SceneFade : public engine::BehaviourT<SceneFade> {
public:
    static constexpr float kSeconds = 0.25f;  // from the darkest to clear
    static constexpr float kDarkest = 0.6f;   // how dark a new scene comes up

    engine::Sprite texture;  // stretched over the screen in `color`
    engine::Color color;
    float alpha = 0;         // now: 0 clear

    void Awake() override;
    void OnOverlay() override;

    void describe(engine::FieldVisitor& v) override;

private:
    static inline engine::Ref<SceneFade> live;
    bool sceneSeen_ = false;  // the first scene of the run comes up as it is
    void sceneLoaded();
};
