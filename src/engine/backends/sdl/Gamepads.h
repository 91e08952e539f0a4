#pragma once
// Gamepads through SDL's game-controller interface: opened as they are plugged in (and those already
// there at the start), closed as they go. Their d-pad and left stick are four directions, the south
// button (A on most pads, by its place whatever its label) confirms, the east one is the back key,
// Start pauses. A direction held repeats, as a held arrow key does.
#include <SDL.h>

#include <cstdint>
#include <map>

#include "../../Engine.h"

namespace engine::backends::sdl {

class Gamepads {
public:
    // Starts SDL's game-controller interface (after video); false, logged, when it cannot.
    bool start();
    ~Gamepads();

    // Takes the event if it is a gamepad's: true then.
    bool handle(const SDL_Event& e, InputState& input, std::uint32_t& pending);
    // A held direction presses again when its time comes; call once a poll.
    void repeat(InputState& input, Uint32 now);
    std::size_t open() const { return pads_.size(); }

    static constexpr Uint32 kRepeatDelayMs = 400, kRepeatEveryMs = 120;

private:
    void press(PadButton b, InputState& input, std::uint32_t& pending);
    void hold(PadButton direction, bool down, Uint32 now);

    bool started_ = false;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    // Where the left stick of each pad points on each axis: 0 nowhere, 1 left or up, 2 right or down.
    std::map<SDL_JoystickID, int> stickX_, stickY_;
    int held_ = -1;  // the direction held (a PadButton), -1 none
    Uint32 nextRepeat_ = 0;
};

}  // namespace engine::backends::sdl
