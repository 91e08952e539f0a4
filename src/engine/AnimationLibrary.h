#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Components.h"
#include "Vec.h"

namespace engine {

// The visual offset an animation adds to an object while it plays. It changes what is drawn,
// never the object's own position or scale, so game rules do not see it.
struct Pose {
    Vec2 offset{0, 0};
    Vec2 scale{1, 1};
    float rotation = 0;
    Color tint{1, 1, 1, 1};
};

struct AnimationClip {
    float duration = 0;
    bool loop = false;
    bool smooth = false;
    std::map<std::string, std::vector<std::pair<float, float>>> tracks;
    std::vector<std::pair<float, std::string>> sprites;  // sprite switches by time

    Pose evaluate(float t) const;
    float wrap(float t) const;
};

struct AnimationController {
    std::map<int, std::string> states;
    std::string defaultClip;
    const std::string& clipFor(int state) const;
};

// Procedural animations loaded from Animations/animations.json.
class AnimationLibrary {
public:
    std::vector<std::string> load(const std::string& resourcesDir);
    const AnimationClip* clip(const std::string& name) const;
    // The same, remembered in `cache` so that a player asking every frame looks it up once.
    const AnimationClip* clip(const std::string& name, ClipCache& cache) const;
    const AnimationController* controller(const std::string& name) const;
    const std::map<std::string, AnimationClip>& clips() const { return clips_; }

private:
    unsigned generation_ = 0;  // counts loads: a remembered clip of an earlier load is looked up again
    std::map<std::string, AnimationClip> clips_;
    std::map<std::string, AnimationController> controllers_;
};

}  // namespace engine
