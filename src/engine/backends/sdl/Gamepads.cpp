/*
 * Turns SDL game-controller events into button bits of an InputState. Buttons and the left stick
 * both end in press, and directions also go through hold, which remembers one held direction
 * shared by all pads. The caller passes events to handle and calls repeat once a poll, which
 * presses the held direction again when its time comes. Pads are kept by joystick instance id from
 * their added event until their removed event or the destructor.
 */
#include "Gamepads.h"

#include <iostream>

namespace engine::backends::sdl {

namespace {

// The stick points once it is past this much of its travel, and stops pointing below the second:
// a stick resting near a threshold does not flicker.
constexpr int kStickOn = 16000, kStickOff = 9000;

void press(std::uint32_t bit, InputState& input, std::uint32_t& pending) {
    // A second press in one poll is the next frame's, so none is lost.
    if (input.buttons & bit) pending |= bit;
    else input.buttons |= bit;
}

}  // namespace

bool Gamepads::start() {
    // South is the button at the bottom, whatever is printed on it (Nintendo's pads swap the labels).
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "[info] window: no gamepads (" << SDL_GetError() << ")\n";
        return false;
    }
    // Set only on success, so the destructor never quits a subsystem that this object did not
    // start.
    started_ = true;
    return true;  // the pads already plugged in come as "added" events
}

// The pads are closed first, while the subsystem they belong to is still running.
Gamepads::~Gamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Gamepads::press(PadButton b, InputState& input, std::uint32_t& pending) { sdl::press(bitOf(b), input, pending); }

// The latest direction pressed wins, and only its own release ends the repeat. Left down, Up down,
// Left up leaves Up repeating; releasing Up then stops it, and a direction still held from before
// does not resume.
void Gamepads::hold(PadButton direction, bool down, Uint32 now) {
    if (down) {
        held_ = static_cast<int>(direction);
        nextRepeat_ = now + kRepeatDelayMs;
    } else if (held_ == static_cast<int>(direction)) {
        held_ = -1;
    }
}

bool Gamepads::handle(const SDL_Event& e, InputState& input, std::uint32_t& pending) {
    const Uint32 now = SDL_GetTicks();
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED:
            if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
                const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
                // SDL counts opens of the same controller, so this close only gives back the extra
                // one and the pad stays usable below.
                if (pads_.count(id)) SDL_GameControllerClose(pad);  // one we already have
                else pads_[id] = pad;
                const char* name = SDL_GameControllerName(pad);
                std::cerr << "[info] window: gamepad " << (name ? name : "(no name)") << " connected\n";
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (auto it = pads_.find(e.cdevice.which); it != pads_.end()) {
                SDL_GameControllerClose(it->second);
                pads_.erase(it);
                stickX_.erase(e.cdevice.which);
                stickY_.erase(e.cdevice.which);
                // held_ does not say which pad it came from, so a removal ends the repeat
                // whichever pad held it.
                held_ = -1;
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            PadButton b;
            switch (e.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_A: b = PadButton::South; break;
                case SDL_CONTROLLER_BUTTON_B: b = PadButton::East; break;
                case SDL_CONTROLLER_BUTTON_START: b = PadButton::Start; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: b = PadButton::Up; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: b = PadButton::Down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: b = PadButton::Left; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: b = PadButton::Right; break;
                // Other buttons are still a gamepad's events, so they count as taken though they
                // press nothing.
                default: return true;
            }
            const bool direction = b == PadButton::Up || b == PadButton::Down || b == PadButton::Left || b == PadButton::Right;
            if (direction) hold(b, down, now);
            if (down) press(b, input, pending);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            const bool x = e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX;
            if (!x && e.caxis.axis != SDL_CONTROLLER_AXIS_LEFTY) return true;
            int& pointing = (x ? stickX_ : stickY_)[e.caxis.which];
            const int value = e.caxis.value;
            // SDL's y axis points down.
            const PadButton less = x ? PadButton::Left : PadButton::Up, more = x ? PadButton::Right : PadButton::Down;
            // Between the two thresholds the old state stays: 17000 gives 2, a fall to 12000 keeps
            // 2, and 8999 gives 0. Starting from 0, 12000 stays 0.
            const int pointsNow = value <= -kStickOn ? 1 : value >= kStickOn ? 2
                                : (value > -kStickOff && value < kStickOff) ? 0 : pointing;
            if (pointsNow != pointing) {
                // A fast flick can go from 1 to 2 with no 0 between, so the old direction is
                // released before the new one is pressed.
                if (pointing) hold(pointing == 1 ? less : more, false, now);
                pointing = pointsNow;
                if (pointing) {
                    hold(pointing == 1 ? less : more, true, now);
                    press(pointing == 1 ? less : more, input, pending);
                }
            }
            return true;
        }
        default:
            return false;
    }
}

void Gamepads::repeat(InputState& input, Uint32 now) {
    // The signed difference stays right when the millisecond counter wraps: with now 8 ms before
    // the wrap and nextRepeat_ at 384 it is -392, not yet due.
    if (held_ < 0 || static_cast<Sint32>(now - nextRepeat_) < 0) return;
    // A repeat that finds its bit still set is dropped rather than queued, so repeats do not pile
    // up behind a slow frame.
    std::uint32_t ignored = 0;
    press(static_cast<PadButton>(held_), input, ignored);
    nextRepeat_ = now + kRepeatEveryMs;
}

}  // namespace engine::backends::sdl
