// The page's canvas as the game's window: a WebGL context on it, sized to its place on the page in
// device pixels, and the pointer, the back key, the game's keys and gamepads from the browser's
// events (browser/input.js and browser/keys.js queue them).
#include <emscripten/html5.h>

#include <iostream>

#include "../QuickTaps.h"
#include "Browser.h"
#include "WebGlRenderer.h"

namespace engine::backends::web {
namespace {

// Device pixels per CSS pixel at most: sharper than that costs a phone more than it shows.
constexpr float kMaxDensity = 3.0f;

class WebCanvas : public Window {
public:
    explicit WebCanvas(const RenderConfig& config) : owned_(std::make_unique<WebGlRenderer>(config)) {
        renderer_ = owned_.get();
        // Phones drop the WebGL context of a page in the background; asking for it back (the lost
        // handler's true) gets it restored, and everything drawn is made again.
        emscripten_set_webglcontextlost_callback("#canvas", this, false, &WebCanvas::lost);
        emscripten_set_webglcontextrestored_callback("#canvas", this, false, &WebCanvas::restored);
    }

    Renderer& renderer() override { return *renderer_; }
    std::unique_ptr<Renderer> takeRenderer() override { return std::move(owned_); }
    bool vsync() const override { return true; }  // frames come with the browser's animation frames
    bool functionKey(int) const override { return false; }  // the browser keeps those keys
    int refreshRate() const override { return 60; }  // the browser paces the frames to the display
    bool presented() const override { return renderer_->presented(); }
    // The browser shows the canvas after the frame callback returns: no time is spent handing over.
    double presentSeconds() const override { return 0; }
    std::size_t textureBytes() const override { return renderer_->textureBytes(); }
    std::string drawingName() const override { return "WebGL"; }
    void waitForEvents(double) override {}  // the page never blocks: its loop rests between frames

    bool poll(InputState& input) override {
        input.pressed = false;
        input.released = false;
        input.back = false;
        input.keys = pendingKeys_;
        input.buttons = pendingButtons_;
        pendingKeys_ = pendingButtons_ = 0;
        lodestar_canvas_size(&input.outputWidth, &input.outputHeight);
        const Letterbox box = renderer_->letterbox();
        float x = 0, y = 0;
        if (taps_.reportKept(input)) return true;  // the rest of the queue waits for the next frame
        while (int kind = lodestar_input_next(&x, &y)) {
            Vec3 point{box.toReferenceX(x), box.toReferenceY(y), 0};
            switch (kind) {
                case 1:  // down
                    input.pointer = point;
                    input.pressed = true;
                    input.held = true;
                    break;
                case 2:  // move
                    input.pointer = point;
                    break;
                case 3:  // up
                    if (taps_.keep(input, point)) return true;
                    input.pointer = point;
                    input.released = true;
                    input.held = false;
                    break;
                case 4:  // Escape or the browser's back button
                    input.back = true;
                    break;
                case 5:  // the page was hidden (another tab, the phone's home screen)
                    if (!input.away) input.focusLost = true;
                    input.away = true;
                    break;
                case 6:  // and is seen again
                    input.away = false;
                    break;
                case 7:  // one of the game's keys (x: its Key)
                    press(input.keys, pendingKeys_, 1u << static_cast<unsigned>(x));
                    break;
                case 8:  // a gamepad's button (x: its PadButton)
                    press(input.buttons, pendingButtons_, 1u << static_cast<unsigned>(x));
                    break;
                default:
                    break;
            }
        }
        return true;  // a page is never closed under the game
    }

private:
    // A second press in one frame is the next frame's, so none is lost.
    static void press(std::uint32_t& now, std::uint32_t& next, std::uint32_t bit) {
        if (now & bit) next |= bit;
        else now |= bit;
    }
    static EM_BOOL lost(int, const void*, void*) { return true; }
    static EM_BOOL restored(int, const void*, void* self) {
        static_cast<WebCanvas*>(self)->renderer_->contextRestored();
        lodestar_loop_wake();  // the picture is drawn anew at once, still or not
        return true;
    }

    std::unique_ptr<WebGlRenderer> owned_;
    WebGlRenderer* renderer_ = nullptr;
    QuickTaps taps_;
    std::uint32_t pendingKeys_ = 0, pendingButtons_ = 0;
};

}  // namespace
}  // namespace engine::backends::web

namespace engine::backends {

std::unique_ptr<Window> createWindow(const std::string& title, const RenderConfig& config) {
    emscripten_set_window_title(title.c_str());
    lodestar_canvas_start(web::kMaxDensity);
    lodestar_keys_start();
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = false;
    attributes.depth = false;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.premultipliedAlpha = true;
    attributes.majorVersion = 1;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context("#canvas", &attributes);
    if (context <= 0 || emscripten_webgl_make_context_current(context) != EMSCRIPTEN_RESULT_SUCCESS) {
        std::cerr << "[error] window: this browser gives the page no WebGL\n";
        return nullptr;
    }
    return std::make_unique<web::WebCanvas>(config);
}

}  // namespace engine::backends
