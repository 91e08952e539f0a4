// The desktop window: SDL video, a renderer (software into the window's memory, or a GPU with
// vsync), and the pointer, the back key, the game's keys and gamepads from its events.

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_STATIC
#define STBI_ONLY_PNG
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#include <stb/stb_image.h>

#include "../QuickTaps.h"
#include "Gamepads.h"
#include "SdlRenderer.h"

namespace engine::backends::sdl {
namespace {

std::string iconPathFor(const RenderConfig& config);

class SdlWindow : public Window {
public:
    SdlWindow(std::shared_ptr<Target> target, const RenderConfig& config, bool vsync, std::string drawingName)
        : target_(target), owned_(std::make_unique<SdlRenderer>(target, config)), vsync_(vsync),
          drawingName_(std::move(drawingName)), icon_(iconPathFor(config)) {
        renderer_ = owned_.get();
        gamepads_.start();
    }

    Renderer& renderer() override { return *renderer_; }
    std::unique_ptr<Renderer> takeRenderer() override { return std::move(owned_); }
    bool vsync() const override { return vsync_; }
    bool functionKey(int n) const override { return n >= 1 && n <= 12 && (functionKeys_ >> (n - 1) & 1u) != 0; }
    bool presented() const override { return renderer_->presented(); }
    double presentSeconds() const override { return renderer_->presentSeconds(); }
    std::size_t textureBytes() const override { return renderer_->textureBytes(); }
    std::string drawingName() const override { return drawingName_; }
    void waitForEvents(double seconds) override {
        target_->handoff.finish();  // SDL is not asked for events while a picture is being handed over
        if (seconds > 0) SDL_WaitEventTimeout(nullptr, static_cast<int>(seconds * 1000.0));
    }

    int refreshRate() const override {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(target_->window);
        if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 20)
            return mode.refresh_rate;
        return 60;
    }

    bool poll(InputState& input) override {
        input.pressed = false;
        input.released = false;
        input.back = false;
        input.keys = pendingKeys_;
        input.buttons = pendingButtons_;
        pendingKeys_ = pendingButtons_ = 0;
        functionKeys_ = 0;
        target_->handoff.finish();
        if (!icon_.empty() && !target_->redrawAll) setIcon();  // once the first frame is shown
        bool open = true;
        bool more = !taps_.reportKept(input);
        SDL_Event e;
        while (more && SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_KEYDOWN:
                    if (!e.key.repeat && (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE ||
                                          e.key.keysym.scancode == SDL_SCANCODE_AC_BACK))
                        input.back = true;
                    if (!e.key.repeat && e.key.keysym.scancode >= SDL_SCANCODE_F1 &&
                        e.key.keysym.scancode <= SDL_SCANCODE_F12)
                        functionKeys_ |= 1u << (e.key.keysym.scancode - SDL_SCANCODE_F1);
                    if (!e.key.repeat && e.key.keysym.scancode == SDL_SCANCODE_F11) toggleFullScreen();
                    gameKey(e.key, input);
                    break;
                case SDL_WINDOWEVENT:
                    // The window's picture is gone when it was covered, resized or hidden.
                    if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_SHOWN || e.window.event == SDL_WINDOWEVENT_RESTORED)
                        target_->redrawAll = true;
                    noticeAway(input, e.window.event);
                    break;
                // The mouse and the first finger are one pointer; whichever went down first owns it
                // until it comes up. Mouse events SDL makes up from touches are left out.
                case SDL_MOUSEBUTTONDOWN:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || finger_ ||
                        mouseDown_)
                        break;
                    mouseDown_ = true;
                    input.pointer = fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
                    input.pressed = true;
                    input.held = true;
                    break;
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !mouseDown_)
                        break;
                    mouseDown_ = false;
                    release(input, fromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), more);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || finger_) break;
                    input.pointer = fromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
                    break;
                case SDL_FINGERDOWN:
                    if (finger_ || mouseDown_) break;
                    finger_ = e.tfinger.fingerId;
                    input.pointer = fromTouch(e.tfinger.x, e.tfinger.y);
                    input.pressed = true;
                    input.held = true;
                    break;
                case SDL_FINGERMOTION:
                    if (finger_ && *finger_ == e.tfinger.fingerId) input.pointer = fromTouch(e.tfinger.x, e.tfinger.y);
                    break;
                case SDL_FINGERUP:
                    if (!finger_ || *finger_ != e.tfinger.fingerId) break;
                    finger_.reset();
                    release(input, fromTouch(e.tfinger.x, e.tfinger.y), more);
                    break;
                case SDL_RENDER_TARGETS_RESET:
                case SDL_RENDER_DEVICE_RESET:
                    target_->texturesLost = true;
                    break;
                default:
                    gamepads_.handle(e, input, pendingButtons_);
                    break;
            }
        }
        gamepads_.repeat(input, SDL_GetTicks());
        SDL_GetRendererOutputSize(target_->renderer, &input.outputWidth, &input.outputHeight);
        return open;
    }

private:
    // The player has left the window (another has the focus) or minimised it, or is back.
    void noticeAway(InputState& input, Uint8 event) {
        if (event == SDL_WINDOWEVENT_FOCUS_LOST || event == SDL_WINDOWEVENT_MINIMIZED || event == SDL_WINDOWEVENT_HIDDEN) {
            if (!input.away) input.focusLost = true;
            input.away = true;
        } else if (event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            input.away = false;
        }
    }

    // The arrows (held, they repeat as the system repeats them), Enter and Space.
    void gameKey(const SDL_KeyboardEvent& key, InputState& input) {
        Key k;
        switch (key.keysym.scancode) {
            case SDL_SCANCODE_UP: k = Key::Up; break;
            case SDL_SCANCODE_DOWN: k = Key::Down; break;
            case SDL_SCANCODE_LEFT: k = Key::Left; break;
            case SDL_SCANCODE_RIGHT: k = Key::Right; break;
            case SDL_SCANCODE_RETURN:
            case SDL_SCANCODE_KP_ENTER: k = Key::Enter; break;
            case SDL_SCANCODE_SPACE: k = Key::Space; break;
            default: return;
        }
        if (key.repeat && (k == Key::Enter || k == Key::Space)) return;
        // A second press in one poll is the next frame's, so none is lost.
        if (input.keys & bitOf(k)) pendingKeys_ |= bitOf(k);
        else input.keys |= bitOf(k);
    }

    // The pointer lets go at `point`, now or, after a press in this same poll, next frame.
    void release(InputState& input, Vec3 point, bool& more) {
        if (taps_.keep(input, point)) {
            more = false;
            return;
        }
        input.pointer = point;
        input.released = true;
        input.held = false;
    }

    void setIcon() {
        std::error_code ec;
        if (std::filesystem::exists(icon_, ec)) {
            // Our own PNG, read by stb_image: a window opens no image library for it.
            int w = 0, h = 0, channels = 0;
            stbi_uc* rgba = stbi_load(icon_.c_str(), &w, &h, &channels, 4);
            SDL_Surface* image =
                rgba ? SDL_CreateRGBSurfaceWithFormatFrom(rgba, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32) : nullptr;
            if (image) {
                SDL_SetWindowIcon(target_->window, image);
                SDL_FreeSurface(image);
            } else {
                logError("window: cannot load the icon " + icon_ + ": " +
                         (rgba ? SDL_GetError() : stbi_failure_reason()));
            }
            stbi_image_free(rgba);
        }
        icon_.clear();
    }

    // Full screen at the desktop's own resolution, and back to the window it was.
    void toggleFullScreen() {
        const bool full = (SDL_GetWindowFlags(target_->window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
        if (SDL_SetWindowFullscreen(target_->window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            logError(std::string("window: cannot switch full screen: ") + SDL_GetError());
        target_->redrawAll = true;
    }

    // Window coordinates (points) -> drawable pixels -> the screen's pixels.
    Vec3 fromWindow(float x, float y) const {
        int windowWidth = 1, windowHeight = 1, outputWidth = 1, outputHeight = 1;
        SDL_GetWindowSize(target_->window, &windowWidth, &windowHeight);
        SDL_GetRendererOutputSize(target_->renderer, &outputWidth, &outputHeight);
        float px = windowWidth > 0 ? x * static_cast<float>(outputWidth) / static_cast<float>(windowWidth) : x;
        float py = windowHeight > 0 ? y * static_cast<float>(outputHeight) / static_cast<float>(windowHeight) : y;
        Letterbox box = Letterbox::fit(outputWidth, outputHeight, target_->referenceWidth, target_->referenceHeight);
        return {box.toReferenceX(px), box.toReferenceY(py), 0};
    }

    // Touch positions come as fractions of the window.
    Vec3 fromTouch(float fx, float fy) const {
        int windowWidth = 1, windowHeight = 1;
        SDL_GetWindowSize(target_->window, &windowWidth, &windowHeight);
        return fromWindow(fx * static_cast<float>(windowWidth), fy * static_cast<float>(windowHeight));
    }

    std::shared_ptr<Target> target_;
    std::unique_ptr<SdlRenderer> owned_;
    SdlRenderer* renderer_ = nullptr;
    bool vsync_ = false;
    std::string drawingName_;
    std::string icon_;  // the icon's file, until it is set
    bool mouseDown_ = false;
    QuickTaps taps_;
    std::optional<SDL_FingerID> finger_;
    unsigned functionKeys_ = 0;  // bit n - 1 for Fn
    Gamepads gamepads_;
    std::uint32_t pendingKeys_ = 0, pendingButtons_ = 0;  // pressed twice in one poll: the next frame's
};

// Which way to draw: what the user asked for (the option, else SDL_RENDER_DRIVER), else a GPU
// when there is one. Without one, "accelerated" drawing is Mesa's software OpenGL, which costs far
// more than SDL's own software renderer.
Drawing choose(Drawing asked) {
    if (asked != Drawing::Automatic) return asked;
    if (const char* driver = std::getenv("SDL_RENDER_DRIVER"); driver && *driver)
        return std::strcmp(driver, "software") == 0 ? Drawing::Software : Drawing::Gpu;
    return hasGpu() ? Drawing::Gpu : Drawing::Software;
}

int softwareDriverIndex() {
    for (int i = 0, n = SDL_GetNumRenderDrivers(); i < n; ++i) {
        SDL_RendererInfo info;
        if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, "software") == 0) return i;
    }
    return -1;
}

std::string iconPathFor(const RenderConfig& config) {
    if (!config.iconPath.empty()) return config.iconPath;
    if (config.fontPath.empty()) return {};
    namespace fs = std::filesystem;
    fs::path fonts = fs::path(config.fontPath).parent_path();
    // SDL keeps its own copy of the window icon for as long as the window is open: 64 KB at 128 px,
    // four times that at 256. Desktops take larger icons from the installed theme.
    return (fonts.parent_path() / "Icons" / "lodestar-128.png").string();
}

}  // namespace
}  // namespace engine::backends::sdl

namespace engine::backends {

bool hasGpu() {
#ifdef __linux__
    if (const char* soft = std::getenv("LIBGL_ALWAYS_SOFTWARE"); soft && *soft && std::strcmp(soft, "0") != 0)
        return false;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind("renderD", 0) == 0 || name.rfind("card", 0) == 0) return true;
    }
    return false;
#else
    return true;
#endif
}

std::unique_ptr<Window> createWindow(const std::string& title, const RenderConfig& config) {
    using namespace sdl;
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");  // the first click into the window counts
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");   // the back button arrives as a key
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    const Drawing drawing = choose(config.drawing);
    // Software drawing goes straight into the window's memory, not through an OpenGL texture,
    // unless the user says otherwise.
    if (drawing == Drawing::Software) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The game takes no typed text, so the input method SDL opens needs no compose table: parsing
    // the locale's (thousands of lines) was most of the time to the first frame. The variable is
    // ours only while the display is opened: programs we start later (a browser) get the user's.
    const bool composeSet = std::getenv("XCOMPOSEFILE") != nullptr;
    if (!composeSet) setenv("XCOMPOSEFILE", "/dev/null", 1);
    const int started = SDL_InitSubSystem(SDL_INIT_VIDEO);
    if (!composeSet) unsetenv("XCOMPOSEFILE");
    if (started != 0) {
        logError(std::string("window: cannot start SDL video: ") + SDL_GetError());
        return nullptr;
    }
    // Without a display SDL falls back to drivers that show nothing; a window nobody can see would
    // run for ever. They are used only when asked for by name (SDL_VIDEODRIVER).
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        logError("window: there is no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set or "
                 "cannot be reached)");
        return nullptr;
    }
    auto target = std::make_shared<Target>();
    target->ownsVideo = true;
    target->referenceWidth = config.referenceWidth;
    target->referenceHeight = config.referenceHeight;

    // The size asked for, or a portrait window of the screen's shape that takes most of the
    // display's height (a bit is left for the title bar and panels): never less than the screen's
    // own size when that fits, shrunk (same proportions) when it does not.
    int width = config.outputWidth, height = config.outputHeight;
    if (width <= 0 || height <= 0) {
        width = config.referenceWidth;
        height = config.referenceHeight;
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            const int maxHeight = usable.h - 48, maxWidth = usable.w;
            const int roomy = maxHeight * 85 / 100;
            if (roomy > height) {
                width = width * roomy / height;
                height = roomy;
            }
            if (height > maxHeight && maxHeight > 100) {
                width = width * maxHeight / height;
                height = maxHeight;
            }
            if (width > maxWidth && maxWidth > 60) {
                height = height * maxWidth / width;
                width = maxWidth;
            }
        }
    }
    target->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!target->window) {
        logError(std::string("window: cannot open a window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_SetWindowMinimumSize(target->window, std::max(1, config.referenceWidth / 4),
                             std::max(1, config.referenceHeight / 4));

    if (drawing == Drawing::Gpu) {
        target->renderer =
            SDL_CreateRenderer(target->window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!target->renderer)
            logInfo(std::string("window: no GPU renderer (") + SDL_GetError() + "), drawing in software");
    }
    if (!target->renderer) target->renderer = SDL_CreateRenderer(target->window, softwareDriverIndex(), 0);
    if (!target->renderer) {
        logError(std::string("window: cannot draw into the window: ") + SDL_GetError());
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(target->renderer, &info);
    target->softwareDrawing = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    target->handsOff = target->softwareDrawing && DisplayHandoff::canHandOff(target->window);
    // Software drawing into a window does not wait for the display, whatever its flags say.
    bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0 && !target->softwareDrawing;

    int outputWidth = 0, outputHeight = 0;
    SDL_GetRendererOutputSize(target->renderer, &outputWidth, &outputHeight);
    logInfo("window: " + std::string(info.name ? info.name : "?") + " renderer, " + std::to_string(outputWidth) +
            " x " + std::to_string(outputHeight) + " pixels, vsync " + (vsync ? "on" : "off"));
    std::string name = target->softwareDrawing ? "software" : info.name ? info.name : "gpu";
    return std::make_unique<SdlWindow>(std::move(target), config, vsync, name);
}

}  // namespace engine::backends
