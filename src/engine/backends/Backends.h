#pragma once
// Factories of the platform backends. Only the program's main() and the tests use them;
// game code sees the engine's interfaces alone.
#include <memory>
#include <string>
#include <vector>

#include "../Engine.h"
#include "../Services.h"

namespace engine::backends {

// How a window draws: SDL's software renderer into the window's own memory, or a GPU renderer.
// Automatic takes the renderer named by SDL_RENDER_DRIVER, else a GPU when the machine has one.
enum class Drawing { Automatic, Software, Gpu };

struct RenderConfig {
    const SpriteLibrary* sprites = nullptr;
    std::string fontPath;       // TTF used for text labels
    int referenceWidth = 480;   // the screen's pixels (the picture the engine lays out)
    int referenceHeight = 800;
    // Offscreen: the size of the image before the density (0: the screen's); a screen of
    // another shape sits in its middle with bars. Windows: the size to open at (0: one that
    // fits the display).
    int outputWidth = 0, outputHeight = 0;
    float density = 1.0f;       // offscreen: image pixels per screen pixel
    // PNG for the window icon; when empty, Icons/lodestar-128.png next to the font's folder.
    std::string iconPath;
    Drawing drawing = Drawing::Automatic;  // windows only
};

// A desktop window (SDL2): shows the screen at the window's own size in pixels (with bars
// where its shape is outside the screen's ratios), high-DPI aware, vsync. F11 toggles full screen.
class Window {
public:
    virtual ~Window() = default;
    // Reads pending events into `input` (pressed/released/back are for this frame only), and the
    // window's size in pixels into its output size. Returns false when the window was closed.
    virtual bool poll(InputState& input) = 0;
    virtual Renderer& renderer() = 0;
    // Hands the renderer over to the engine (the window keeps drawing through it).
    virtual std::unique_ptr<Renderer> takeRenderer() = 0;
    // True when presenting waits for the display's refresh; otherwise the frame loop paces itself.
    virtual bool vsync() const = 0;
    // Whether function key Fn (1 to 12) went down during the last poll: the program's own keys
    // (F9 keeps a recording), never the game's input.
    virtual bool functionKey(int n) const = 0;
    // The display's refresh rate in frames per second (60 when the display does not say).
    virtual int refreshRate() const = 0;
    // What the last present did: false when the picture had not changed and nothing was shown.
    virtual bool presented() const = 0;
    // Seconds the last present spent handing the picture to the display.
    virtual double presentSeconds() const = 0;
    // Bytes of sprite rasters held for drawing.
    virtual std::size_t textureBytes() const = 0;
    // "software" or the GPU renderer's name.
    virtual std::string drawingName() const = 0;
    // Sleeps until an event (input, the window uncovered) is waiting, or for `seconds` at most.
    virtual void waitForEvents(double seconds) = 0;
};

// Whether the machine seems to have a GPU to draw with (Linux: a DRM device, and Mesa not told
// to draw in software).
bool hasGpu();

// Null (and a logged reason) when no window can be opened, e.g. without a display.
std::unique_ptr<Window> createWindow(const std::string& title, const RenderConfig& config);

// Draws frames to memory only (no display needed); used for screenshots of headless runs.
std::unique_ptr<Renderer> createOffscreenRenderer(const RenderConfig& config);

// Sound mixed by the game over SDL's audio device; a silent device when no sound device can be opened.
std::unique_ptr<AudioDevice> createAudio(const std::string& soundsDir);
// The same, opened only by openLaterAudio (a window's first frame does not wait for the sound
// device): what is asked for before is played then.
std::unique_ptr<AudioDevice> createLaterAudio(const std::string& soundsDir);
void openLaterAudio(AudioDevice& audio);  // does nothing to other devices
std::unique_ptr<AudioDevice> createSilentAudio();

// SQLite settings store in `directory` (created when missing), file "settings.db".
std::unique_ptr<SettingsStore> openSettings(const std::string& directory);
// The XDG data directory of the game ($XDG_DATA_HOME/lodestar or ~/.local/share/lodestar). With
// neither variable set it is ./lodestar-data, and `note` (if given) says so for the player.
std::string defaultDataDirectory(std::string* note = nullptr);

// The languages with a catalogue of the game's texts in `folder` (<code>/LC_MESSAGES/lodestar.mo),
// in order of their codes.
std::vector<std::string> catalogueLanguages(const std::string& folder);
// The game's texts in `language`, one of catalogueLanguages(folder); English for "" or "en", and
// when the catalogue cannot be used (then one message names the file and says why).
std::unique_ptr<Translations> openTranslations(const std::string& folder, const std::string& language);

// Opens URLs with the desktop's opener (xdg-open), never through a shell.
std::unique_ptr<Platform> createPlatform();

// Web downloads on libcurl, off the game thread, within `limits`; PNG and JPEG images are decoded
// with SDL_image. curl and its worker thread start with the first download.
std::unique_ptr<Downloader> createDownloader(const DownloadLimits& limits = {});

// Real time for pacing the frame loop: a monotonic clock in seconds, and a sleep.
double monotonicSeconds();
void sleepSeconds(double seconds);

}  // namespace engine::backends
