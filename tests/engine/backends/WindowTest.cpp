#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include <vector>

#include "TempDir.h"
#include "engine/SpriteLibrary.h"
#include "engine/backends/Backends.h"

namespace {

using engine::InputState;
using engine::backends::createWindow;
using engine::backends::RenderConfig;

// SDL's dummy video driver: windows without a display, events pushed by hand.
class DummyVideoWindow : public testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("SDL_VIDEODRIVER")) oldDriver_ = old;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        RenderConfig config;
        config.sprites = &library_;
        window = createWindow("backend test window", config);
        ASSERT_NE(window, nullptr);
        for (Uint32 id = 1; id < 1000 && !sdlWindow; ++id)
            if (SDL_Window* w = SDL_GetWindowFromID(id); w && std::string(SDL_GetWindowTitle(w)) == "backend test window")
                sdlWindow = w;
        ASSERT_NE(sdlWindow, nullptr);
        SDL_GetWindowSize(sdlWindow, &width, &height);
    }
    void TearDown() override {
        window.reset();
        if (oldDriver_) setenv("SDL_VIDEODRIVER", oldDriver_->c_str(), 1);
        else unsetenv("SDL_VIDEODRIVER");
    }

    void mouse(Uint32 type, int x, int y, Uint32 which = 0, Uint8 button = SDL_BUTTON_LEFT) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.which = which;
            e.motion.x = x;
            e.motion.y = y;
            e.motion.windowID = SDL_GetWindowID(sdlWindow);
        } else {
            e.button.which = which;
            e.button.button = button;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.x = x;
            e.button.y = y;
            e.button.windowID = SDL_GetWindowID(sdlWindow);
        }
        SDL_PushEvent(&e);
    }
    void finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        SDL_PushEvent(&e);
    }
    void key(SDL_Scancode code, bool repeat = false) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.scancode = code;
        e.key.repeat = repeat;
        e.key.state = SDL_PRESSED;
        SDL_PushEvent(&e);
    }

    // A red ball (1 x 1 units) and a sky-blue backdrop (6 x 10), drawn from SVG files in `dir`.
    void addRedAndSky(const backend_tests::TempDir& dir) {
        library_.add("red", {dir.write("red.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                                  R"(<circle cx="5" cy="5" r="5" fill="#f00"/></svg>)"),
                             {1, 1}});
        library_.add("sky", {dir.write("sky.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="10">)"
                                                  R"(<rect width="6" height="10" fill="#48c"/></svg>)"),
                             {6, 10}});
    }
    engine::SpriteLibrary library_;
    std::optional<std::string> oldDriver_;
    std::unique_ptr<engine::backends::Window> window;
    SDL_Window* sdlWindow = nullptr;
    int width = 0, height = 0;
    InputState input;
};

TEST_F(DummyVideoWindow, OpensAtTheLayoutsProportions) {
    EXPECT_GT(width, 0);
    EXPECT_NEAR(static_cast<double>(width) / height, 480.0 / 800.0, 0.01);
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        EXPECT_LE(height, usable.h);
    }
}

TEST_F(DummyVideoWindow, MouseBecomesThePointerInLayoutPixels) {
    mouse(SDL_MOUSEBUTTONDOWN, width / 2, height / 2);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.pressed);
    EXPECT_TRUE(input.held);
    EXPECT_FALSE(input.released);
    EXPECT_NEAR(input.pointer.x, 240, 1.5);
    EXPECT_NEAR(input.pointer.y, 400, 1.5);

    mouse(SDL_MOUSEMOTION, 0, height - 1);
    ASSERT_TRUE(window->poll(input));
    EXPECT_FALSE(input.pressed);  // pressed is for one frame only
    EXPECT_TRUE(input.held);
    EXPECT_NEAR(input.pointer.x, 0, 1.5);
    EXPECT_NEAR(input.pointer.y, 800, 2.5);

    mouse(SDL_MOUSEBUTTONUP, width - 1, 0);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.released);
    EXPECT_FALSE(input.held);
    EXPECT_NEAR(input.pointer.x, 480, 2.5);
    EXPECT_NEAR(input.pointer.y, 0, 1.5);

    // A quick click inside one frame is a press held for that frame and a release the next; the
    // events behind it wait their turn.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
    mouse(SDL_MOUSEBUTTONUP, 12, 10);
    mouse(SDL_MOUSEBUTTONDOWN, 20, 10);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.pressed);
    EXPECT_FALSE(input.released);
    EXPECT_TRUE(input.held);
    ASSERT_TRUE(window->poll(input));
    EXPECT_FALSE(input.pressed);
    EXPECT_TRUE(input.released);
    EXPECT_FALSE(input.held);
    EXPECT_NEAR(input.pointer.x, 12 * 480.0 / width, 1.5);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.pressed);
    mouse(SDL_MOUSEBUTTONUP, 20, 10);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.released);

    // Other buttons and mouse events made up from touches are not the pointer.
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, 0, SDL_BUTTON_RIGHT);
    mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_TOUCH_MOUSEID);
    ASSERT_TRUE(window->poll(input));
    EXPECT_FALSE(input.pressed);
}

TEST_F(DummyVideoWindow, TheFirstFingerIsThePointer) {
    finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
    finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);  // a second finger is ignored
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.pressed);
    EXPECT_NEAR(input.pointer.x, 120, 1.5);
    EXPECT_NEAR(input.pointer.y, 400, 1.5);

    finger(SDL_FINGERMOTION, 8, 0.1f, 0.1f);
    finger(SDL_FINGERUP, 8, 0.1f, 0.1f);
    ASSERT_TRUE(window->poll(input));
    EXPECT_FALSE(input.released);
    EXPECT_TRUE(input.held);

    finger(SDL_FINGERMOTION, 7, 0.5f, 0.25f);
    finger(SDL_FINGERUP, 7, 0.5f, 0.25f);
    ASSERT_TRUE(window->poll(input));
    EXPECT_TRUE(input.released);
    EXPECT_FALSE(input.held);
    EXPECT_NEAR(input.pointer.x, 240, 1.5);
    EXPECT_NEAR(input.pointer.y, 200, 1.5);
}

TEST_F(DummyVideoWindow, BackKeysFunctionKeysAndClosing) {
    struct Case {
        SDL_Scancode code;
        bool repeat;
        bool back;
        int functionKey;  // the Fn reported, 0 for none
    } cases[] = {
        {SDL_SCANCODE_ESCAPE, false, true, 0},
        {SDL_SCANCODE_AC_BACK, false, true, 0},
        {SDL_SCANCODE_ESCAPE, true, false, 0},
        {SDL_SCANCODE_SPACE, false, false, 0},
        {SDL_SCANCODE_F9, false, false, 9},
        {SDL_SCANCODE_F9, true, false, 0},
        {SDL_SCANCODE_F12, false, false, 12},
    };
    for (const auto& c : cases) {
        key(c.code, c.repeat);
        ASSERT_TRUE(window->poll(input));
        EXPECT_EQ(input.back, c.back) << SDL_GetScancodeName(c.code) << (c.repeat ? " (repeat)" : "");
        for (int n = 1; n <= 12; ++n)
            EXPECT_EQ(window->functionKey(n), n == c.functionKey) << SDL_GetScancodeName(c.code) << " F" << n;
    }
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_FALSE(window->poll(input));
}

// Leaving the window (another takes the focus) or minimising it is a focus loss of one frame; the
// player stays away until the window has the focus again.
TEST_F(DummyVideoWindow, LeavingOrMinimisingTheWindowIsAFocusLossUntilItsFocusReturns) {
    struct Case {
        SDL_WindowEventID event;
        bool focusLost, away;
    } cases[] = {
        {SDL_WINDOWEVENT_FOCUS_LOST, true, true},   {SDL_WINDOWEVENT_MINIMIZED, false, true},
        {SDL_WINDOWEVENT_RESTORED, false, true},    {SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
        {SDL_WINDOWEVENT_MINIMIZED, true, true},    {SDL_WINDOWEVENT_FOCUS_GAINED, false, false},
        {SDL_WINDOWEVENT_EXPOSED, false, false},
    };
    for (const auto& c : cases) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = c.event;
        e.window.windowID = SDL_GetWindowID(sdlWindow);
        SDL_PushEvent(&e);
        input.focusLost = false;  // as the engine's step leaves it
        ASSERT_TRUE(window->poll(input));
        EXPECT_EQ(input.focusLost, c.focusLost) << int(c.event);
        EXPECT_EQ(input.away, c.away) << int(c.event);
    }
}

TEST_F(DummyVideoWindow, ArrowsEnterAndSpaceAreTheGamesKeys) {
    using engine::Key;
    struct Case {
        SDL_Scancode code;
        bool repeat;
        std::uint32_t keys;
    } cases[] = {
        {SDL_SCANCODE_UP, false, bitOf(Key::Up)},       {SDL_SCANCODE_DOWN, false, bitOf(Key::Down)},
        {SDL_SCANCODE_LEFT, false, bitOf(Key::Left)},   {SDL_SCANCODE_RIGHT, true, bitOf(Key::Right)},  // held: it repeats
        {SDL_SCANCODE_RETURN, false, bitOf(Key::Enter)}, {SDL_SCANCODE_KP_ENTER, false, bitOf(Key::Enter)},
        {SDL_SCANCODE_RETURN, true, 0},                 {SDL_SCANCODE_SPACE, false, bitOf(Key::Space)},
        {SDL_SCANCODE_A, false, 0},                     {SDL_SCANCODE_ESCAPE, false, 0},
    };
    for (const auto& c : cases) {
        key(c.code, c.repeat);
        ASSERT_TRUE(window->poll(input));
        EXPECT_EQ(input.keys, c.keys) << SDL_GetScancodeName(c.code) << (c.repeat ? " (repeat)" : "");
    }
    // Two presses of one key between two frames are two frames' presses.
    key(SDL_SCANCODE_RIGHT);
    key(SDL_SCANCODE_RIGHT);
    ASSERT_TRUE(window->poll(input));
    EXPECT_EQ(input.keys, bitOf(Key::Right));
    ASSERT_TRUE(window->poll(input));
    EXPECT_EQ(input.keys, bitOf(Key::Right));
    ASSERT_TRUE(window->poll(input));
    EXPECT_EQ(input.keys, 0u);
}

// A gamepad plugged in while the window is open (SDL's virtual one) steers the game; pulled out, it
// is let go.
TEST_F(DummyVideoWindow, GamepadsPluggedInSteerTheGame) {
    using engine::PadButton;
    // SDL gives a pad's input only to a window with the keyboard's focus, which the dummy driver's never has.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
    SDL_Joystick* stick = nullptr;
    // Polls until the window has opened the pad (it holds it open for us to find).
    for (int i = 0; i < 100 && !stick; ++i, SDL_Delay(2)) {
        ASSERT_TRUE(window->poll(input));
        stick = SDL_JoystickFromInstanceID(id);
    }
    ASSERT_NE(stick, nullptr) << "the window did not open the gamepad";
    auto seen = [&](auto change) -> std::uint32_t {
        change();
        std::uint32_t buttons = 0;
        for (int i = 0; i < 5; ++i, SDL_Delay(2)) {
            EXPECT_TRUE(window->poll(input));
            buttons |= input.buttons;
        }
        return buttons;
    };
    struct Case {
        const char* what;
        int button;
        std::uint32_t pressed;
    } cases[] = {
        {"south (A)", SDL_CONTROLLER_BUTTON_A, bitOf(PadButton::South)},
        {"east (B)", SDL_CONTROLLER_BUTTON_B, bitOf(PadButton::East)},
        {"Start", SDL_CONTROLLER_BUTTON_START, bitOf(PadButton::Start)},
        {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, bitOf(PadButton::Up)},
        {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, bitOf(PadButton::Left)},
        {"west (X)", SDL_CONTROLLER_BUTTON_X, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualButton(stick, c.button, 1); }), c.pressed) << c.what;
        EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualButton(stick, c.button, 0); }), 0u) << c.what << " let go";
    }
    // The left stick, past half its travel, is a direction; back near the middle, none.
    EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 30000); }), bitOf(PadButton::Right));
    EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 12000); }), 0u);
    EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 0); }), 0u);
    EXPECT_EQ(seen([&] { SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -30000); }), bitOf(PadButton::Up));
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, 0);

    // A direction held presses again after a moment, and again, as a held arrow key does.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 1);
    int presses = 0;
    for (Uint32 start = SDL_GetTicks(); SDL_GetTicks() - start < 900; SDL_Delay(5)) {
        ASSERT_TRUE(window->poll(input));
        presses += (input.buttons & bitOf(PadButton::Down)) != 0;
    }
    EXPECT_GE(presses, 3);
    EXPECT_LE(presses, 6);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0);

    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0);
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(window->poll(input));
    EXPECT_EQ(SDL_JoystickFromInstanceID(id), nullptr) << "the window still holds the gamepad it lost";
}

TEST_F(DummyVideoWindow, LetterboxedWindowsMapThroughTheBars) {
    SDL_SetWindowSize(sdlWindow, 1000, 800);  // layout 480 x 800 in the middle, bars of 260 px
    SDL_PumpEvents();
    window->renderer().present(engine::DrawList{});
    mouse(SDL_MOUSEBUTTONDOWN, 260 + 240, 100);
    ASSERT_TRUE(window->poll(input));
    EXPECT_EQ(input.outputWidth, 1000) << "the window reports its size";
    EXPECT_EQ(input.outputHeight, 800);
    EXPECT_NEAR(input.pointer.x, 240, 1.5);
    EXPECT_NEAR(input.pointer.y, 100, 1.5);
    mouse(SDL_MOUSEMOTION, 100, 100);  // on the left bar: left of the layout
    ASSERT_TRUE(window->poll(input));
    EXPECT_LT(input.pointer.x, 0);
}

TEST_F(DummyVideoWindow, KeepsDrawingThroughARendererHandedOver) {
    auto renderer = window->takeRenderer();
    ASSERT_NE(renderer, nullptr);
    engine::DrawList frame;
    renderer->present(frame);
    window->renderer().present(frame);
    EXPECT_TRUE(window->poll(input));
    window.reset();  // the renderer may outlive its window
    renderer->present(frame);
}

// A window drawn in software keeps its picture: a frame like the last one shows nothing new, and a
// changed frame redraws only what changed, which must come out as a whole redraw would.
TEST_F(DummyVideoWindow, RedrawsOnlyWhatChangedAndComesOutAsAWholeRedraw) {
    backend_tests::TempDir dir;
    addRedAndSky(dir);
    auto sprite = [](const char* name, engine::Vec2 at, engine::Vec2 size, float alpha = 1) {
        engine::DrawItem it;
        it.sprite = name;
        it.center = at;
        it.size = size;
        it.color = {1, 1, 1, alpha};
        return it;
    };
    auto pixels = [this] {
        SDL_Surface* s = SDL_GetWindowSurface(sdlWindow);
        const auto* p = static_cast<const Uint8*>(s->pixels);
        return std::vector<Uint8>(p, p + s->pitch * s->h);
    };
    engine::DrawList frame;
    frame.items = {sprite("sky", {0, 0}, {6, 10}), sprite("red", {-1, 1}, {1, 1}), sprite("red", {1, 2}, {1.5f, 1.5f})};
    // A size first drawn from the nearest raster there is gets its own raster a few frames later,
    // when the workers have made it: how soon depends on how busy the machine is, so the frame is
    // shown again until it has shown nothing new for a quarter of a second.
    auto settle = [&] {
        for (Uint32 quietSince = SDL_GetTicks(), start = quietSince; SDL_GetTicks() - quietSince < 250;) {
            if (SDL_GetTicks() - start > 10000) break;
            SDL_Delay(2);
            window->renderer().present(frame);
            if (window->presented()) quietSince = SDL_GetTicks();
        }
    };
    window->renderer().present(frame);
    EXPECT_TRUE(window->presented());
    settle();
    window->renderer().present(frame);
    EXPECT_FALSE(window->presented()) << "an unchanged frame is shown again";
    {
        SDL_Surface* shown = SDL_GetWindowSurface(sdlWindow);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(static_cast<const Uint32*>(shown->pixels)[(shown->h / 2) * (shown->pitch / 4) + shown->w / 2],
                   shown->format, &r, &g, &b);
        EXPECT_EQ((std::vector<int>{r, g, b}), (std::vector<int>{0x44, 0x88, 0xcc})) << "the sky is not sky blue";
    }

    struct Change {
        const char* what;
        void (*apply)(engine::DrawList&);
    } changes[] = {
        {"a sprite moves", [](engine::DrawList& f) { f.items[1].center = {-2, -3}; }},
        {"one fades over another", [](engine::DrawList& f) { f.items[2].color.a = 0.4f, f.items[2].center = {-1.8f, -2.6f}; }},
        {"one goes", [](engine::DrawList& f) { f.items.pop_back(); }},
        {"one turns", [](engine::DrawList& f) { f.items[1].rotation = 30; }},
    };
    for (const auto& change : changes) {
        change.apply(frame);
        window->renderer().present(frame);
        EXPECT_TRUE(window->presented()) << change.what;
        settle();  // better rasters for new sizes and turns come from the workers
        std::vector<Uint8> partly = pixels();
        SDL_Event exposed{};
        exposed.type = SDL_WINDOWEVENT;
        exposed.window.event = SDL_WINDOWEVENT_EXPOSED;
        exposed.window.windowID = SDL_GetWindowID(sdlWindow);
        SDL_PushEvent(&exposed);
        ASSERT_TRUE(window->poll(input));
        window->renderer().present(frame);  // drawn whole again
        EXPECT_TRUE(window->presented()) << change.what;
        EXPECT_TRUE(partly == pixels()) << change.what << ": the partial redraw differs from a whole one";
    }
}

// The changed parts of a picture go to the display on a thread of their own while the game goes
// on: whatever the game does next (its events, the next frame drawn into the same memory), each
// picture shown reaches the display whole. SDL's dummy driver saves what it is handed as a BMP.
TEST_F(DummyVideoWindow, EachPictureShownReachesTheDisplayWhole) {
    backend_tests::TempDir dir;
    addRedAndSky(dir);
    const std::filesystem::path shots = dir.path() / "shown", before = std::filesystem::current_path();
    std::filesystem::create_directory(shots);
    std::filesystem::current_path(shots);
    setenv("SDL_VIDEO_DUMMY_SAVE_FRAMES", "1", 1);
    auto latestShown = [&] {
        std::filesystem::path latest;
        for (const auto& entry : std::filesystem::directory_iterator(shots))
            if (latest.empty() || entry.path().filename() > latest.filename()) latest = entry.path();
        return latest;
    };
    engine::DrawList frame;
    engine::DrawItem sky, red;
    sky.sprite = "sky", sky.size = {6, 10};
    red.sprite = "red", red.size = {1.5f, 1.5f};
    for (int step = 0; step < 12; ++step) {
        red.center = {-2.0f + 0.37f * step, 3.0f - 0.55f * step};
        frame.items = {sky, red};
        window->renderer().present(frame);
        ASSERT_TRUE(window->poll(input));  // the game goes on with its next frame
        if (!window->presented()) continue;
        SDL_Surface* memory = SDL_GetWindowSurface(sdlWindow);
        SDL_Surface* loaded = SDL_LoadBMP(latestShown().c_str());
        ASSERT_NE(loaded, nullptr) << "step " << step << ": nothing was handed to the display";
        SDL_Surface* shown = SDL_ConvertSurface(loaded, memory->format, 0);
        SDL_FreeSurface(loaded);
        ASSERT_NE(shown, nullptr);
        ASSERT_EQ(shown->w, memory->w);
        ASSERT_EQ(shown->h, memory->h);
        int differing = 0;
        for (int y = 0; y < memory->h; ++y)
            for (int x = 0; x < memory->w; ++x) {
                Uint8 a[3], b[3];
                SDL_GetRGB(static_cast<const Uint32*>(memory->pixels)[y * (memory->pitch / 4) + x], memory->format, &a[0], &a[1], &a[2]);
                SDL_GetRGB(static_cast<const Uint32*>(shown->pixels)[y * (shown->pitch / 4) + x], shown->format, &b[0], &b[1], &b[2]);
                differing += a[0] != b[0] || a[1] != b[1] || a[2] != b[2];
            }
        SDL_FreeSurface(shown);
        EXPECT_EQ(differing, 0) << "step " << step << ": the display was handed another picture than the one drawn";
    }
    unsetenv("SDL_VIDEO_DUMMY_SAVE_FRAMES");
    std::filesystem::current_path(before);
}

}  // namespace

namespace {

// A fade at its darkest hides the whole frame: the frame is shown at once, without waiting for the
// rasters of what it hides, which are made meanwhile for the frames after it.
TEST_F(DummyVideoWindow, AFadeAtItsDarkestIsShownWithoutWaitingForWhatItHides) {
    backend_tests::TempDir dir;
    library_.add("sky", {dir.write("sky.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="6" height="10">)"
                                              R"(<rect width="6" height="10" fill="#48c"/>)"
                                              R"(<circle cx="3" cy="2" r="1" fill="#fff"/></svg>)"),
                         {6, 10}});
    library_.add("fade", {dir.write("fade.svg", R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="8">)"
                                                R"(<rect width="8" height="8" fill="#fff"/></svg>)"),
                          {1, 1}});
    engine::DrawList frame;
    frame.screenWidth = width;
    frame.screenHeight = height;
    engine::DrawItem sky;
    sky.sprite = "sky";
    sky.size = {6, 10};
    frame.items = {sky};
    engine::OverlayItem fade;
    fade.sprite = "fade";
    fade.w = static_cast<float>(width);
    fade.h = static_cast<float>(height);
    fade.color = {0.2f, 0.4f, 0.6f, 1};
    frame.overlay = {fade};
    auto centre = [this] {
        SDL_Surface* s = SDL_GetWindowSurface(sdlWindow);
        Uint8 r = 0, g = 0, b = 0;
        SDL_GetRGB(static_cast<const Uint32*>(s->pixels)[(s->h / 2) * (s->pitch / 4) + s->w / 2], s->format, &r, &g, &b);
        return std::vector<int>{r, g, b};
    };

    window->renderer().present(frame);
    ASSERT_TRUE(window->presented());
    EXPECT_EQ(window->textureBytes(), 0u) << "the frame waited for a raster it hides";
    EXPECT_EQ(centre(), (std::vector<int>{51, 102, 153}));
    for (int i = 0; i < 400 && window->textureBytes() == 0; ++i) {
        SDL_Delay(5);
        window->renderer().present(frame);
    }
    EXPECT_GT(window->textureBytes(), 0u) << "what the fade hides is not made while it is there";

    frame.overlay[0].color.a = 0.5f;  // half clear: the sky shows through
    window->renderer().present(frame);
    ASSERT_TRUE(window->presented());
    std::vector<int> half = centre();
    EXPECT_NEAR(half[0], (0x44 + 51) / 2, 2);
    EXPECT_NEAR(half[1], (0x88 + 102) / 2, 2);
    EXPECT_NEAR(half[2], (0xcc + 153) / 2, 2);
}

}  // namespace
