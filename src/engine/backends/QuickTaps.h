#pragma once
// A press and its release that arrive between two frames (a quick tap, a touchpad's tap-to-click,
// a click sent by a tool) are reported in two frames: whatever reads the press sees the pointer
// held for one frame before it lets go, as with any slower tap.
#include <optional>

#include "../Engine.h"

namespace engine::backends {

class QuickTaps {
public:
    // At the start of a poll: reports a release kept from the last one. True when it did; the
    // poll then reads no more events this frame, so that they keep their order.
    bool reportKept(InputState& input) {
        if (!kept_) return false;
        input.pointer = *kept_;
        input.released = true;
        input.held = false;
        kept_.reset();
        return true;
    }

    // For a release at `point`: true when it came in the same poll as its press and is kept for
    // the next frame (the poll stops reading events there).
    bool keep(const InputState& input, Vec3 point) {
        if (!input.pressed) return false;
        kept_ = point;
        return true;
    }

private:
    std::optional<Vec3> kept_;
};

}  // namespace engine::backends
