#pragma once
// What frames are drawn into: a window's renderer, or a software renderer over a memory surface.
// A window and the renderer it hands to the engine share one Target, so whichever of the two goes
// last tears SDL down, in the right order (renderer, surface, window, video).
#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <iostream>
#include <string>

#include "DisplayHandoff.h"

namespace engine::backends::sdl {

struct Target {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // offscreen drawing only
    bool ownsVideo = false;          // SDL video was started for this window
    bool texturesLost = false;       // the window saw the graphics device reset
    bool softwareDrawing = false;    // SDL's software renderer: rasters are made at the drawn size
    bool redrawAll = true;           // the window's picture was lost (first frame, uncovered, resized)
    int referenceWidth = 480;        // the layout of the last frame drawn (for pointer conversion)
    int referenceHeight = 800;
    // Software drawing into a window whose memory SDL hands over itself: the changed parts go to
    // the display on a thread of their own while the game goes on (see DisplayHandoff.h).
    bool handsOff = false;
    DisplayHandoff handoff;

    Target() = default;
    Target(const Target&) = delete;
    Target& operator=(const Target&) = delete;
    ~Target() {
        handoff.finish();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

inline void logInfo(const std::string& message) { std::cerr << "[info] " << message << "\n"; }
inline void logError(const std::string& message) { std::cerr << "[error] " << message << "\n"; }

// Every texture made gets a number of its own, so that two frames can tell whether they show the
// same pixels even when a freed texture's address is reused.
inline std::uint64_t nextTextureSerial() {
    static std::uint64_t last = 0;
    return ++last;
}

// Colour channel 0..1 -> 0..255 (tints may push a channel past 1).
inline Uint8 channel(float v) {
    if (!(v > 0.0f)) return 0;
    return static_cast<Uint8>(std::lround(std::min(v, 1.0f) * 255.0f));
}

}  // namespace engine::backends::sdl
