#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Behaviour.h"
#include "Components.h"
#include "DrawList.h"
#include "GameObject.h"
#include "Routine.h"
#include "Services.h"
#include "Translations.h"

namespace engine {

class SpriteLibrary;
class AnimationLibrary;
class Downloads;
struct VisualTransform;

// The keys of the keyboard and the buttons of a gamepad the game answers. Escape and a phone's back
// button are the back key (InputState::back).
enum class Key : std::uint8_t { Up, Down, Left, Right, Enter, Space };
enum class PadButton : std::uint8_t { Up, Down, Left, Right, South, East, Start };
constexpr std::uint32_t bitOf(Key k) { return 1u << static_cast<unsigned>(k); }
constexpr std::uint32_t bitOf(PadButton b) { return 1u << static_cast<unsigned>(b); }

struct InputState {
    Vec3 pointer{0, 0, 0};   // pixels of the screen (the picture, bars left out), origin top-left
    bool pressed = false;    // pressed this frame
    bool released = false;   // released this frame
    bool held = false;
    bool back = false;       // back key pressed this frame
    // The player looked away this frame: the page was hidden, or the window minimised or left for
    // another (a play pauses then). `away` holds until the player is back; meanwhile nothing sounds.
    bool focusLost = false;
    bool away = false;
    std::uint32_t keys = 0;     // keys pressed this frame (bitOf(Key))
    std::uint32_t buttons = 0;  // gamepad buttons pressed this frame (bitOf(PadButton))
    // The size in pixels of what the picture is shown on (a window's drawable area, a browser
    // canvas) as its backend last reported it; 0 while it has said nothing. The screen follows it
    // at the next scene load.
    int outputWidth = 0, outputHeight = 0;
};

struct EngineConfig {
    std::string resourcesDir = "Resources";
    // Folders searched before resourcesDir for text resources (test fixtures, level designers' drafts).
    std::vector<std::string> resourceOverlays;
    std::uint32_t seed = 1;
    // The output's size in pixels when the engine starts.
    int screenWidth = 480;
    int screenHeight = 800;
    // Portrait aspect ratios (height / width) the scenes lay themselves out for: an output inside
    // the range is the screen, one outside it (or a landscape one) shows the screen of the nearest
    // ratio in the middle, with bars.
    float minAspect = 4.0f / 3.0f;
    float maxAspect = 21.0f / 9.0f;
};

// Where and how the notice line shows (see Engine::showNotice), in world units.
struct NoticeLook {
    std::string plate;        // sprite behind the text ("" none), centred on `at`
    Vec2 at{0, -3.5f};
    float scale = 1;          // of the plate's sprite size and of the text
    float textSize = 0.27f;   // line height before `scale`
    Color text{1, 1, 1, 1};
};

// One recorded sound request, for tests and the state dump.
struct AudioEvent {
    std::uint64_t frame;
    std::string clip;
    bool oneShot;
};

// The scene engine: objects, lifecycle, timed routines, time, scenes, input, drawing order and
// the platform services. Exactly one is current at a time; the facades in Api.h use it.
class Engine {
public:
    explicit Engine(EngineConfig config = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& current();
    static bool hasCurrent();

    // Services (defaults: no renderer, silent recording audio, in-memory settings, no ads,
    // a platform that refuses to open anything).
    void setRenderer(std::unique_ptr<Renderer> r) { renderer_ = std::move(r); }
    void setAudio(std::unique_ptr<AudioDevice> a);
    void setSettings(std::unique_ptr<SettingsStore> s) { settings_ = std::move(s); }
    void setPlatform(std::unique_ptr<Platform> p) { platform_ = std::move(p); }
    void setAds(std::unique_ptr<AdProvider> a) { ads_ = std::move(a); }
    // The catalogue of the player's language (default: English).
    void setTranslations(std::unique_ptr<Translations> t) {
        translations_ = t ? std::move(t) : std::make_unique<English>();
    }
    Renderer* renderer() const { return renderer_.get(); }
    AudioDevice& audio() { return *audio_; }
    SettingsStore& settings() { return *settings_; }
    Platform* platform() { return platform_.get(); }
    AdProvider& ads() { return *ads_; }
    Translations& translations() { return *translations_; }
    // Web downloads; without a downloader (the default) every request fails.
    Downloads& downloads() { return *downloads_; }
    SpriteLibrary& sprites() { return *sprites_; }
    AnimationLibrary& animations() { return *animations_; }
    const EngineConfig& config() const { return config_; }

    // Objects
    GameObject* createObject(const std::string& name, GameObject* parent = nullptr);
    // A template lives outside the scene; objects created under it are part of it.
    GameObject* createTemplate(const std::string& name);
    GameObject* instantiate(GameObject* original, GameObject* parent = nullptr);
    void destroy(GameObject* obj, float delay = 0);
    void keepOnLoad(GameObject* obj);
    GameObject* find(std::string_view name) const;  // active objects of the scene only
    std::vector<GameObject*> sceneObjects() const;  // depth-first, scene order, all states
    std::vector<GameObject*> templateObjects() const;  // the templates' trees, depth-first

    // Scenes
    using SceneBuilder = std::function<void(Engine&)>;
    void registerScene(const std::string& name, SceneBuilder builder);
    bool hasScene(const std::string& name) const { return scenes_.count(name) != 0; }
    void loadScene(const std::string& name);  // at the end of this frame
    void loadSceneNow(const std::string& name);
    const std::string& sceneName() const { return sceneName_; }
    void addSceneLoadedListener(Behaviour* owner, std::function<void()> fn);

    // Time
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }  // the frame time whatever the time scale
    float smoothDeltaTime() const { return smoothDeltaTime_; }
    float timeScale = 1;
    double gameTime() const { return gameTime_; }
    std::uint64_t frame() const { return frame_; }

    // Input for the coming step, set by the backend or the input script.
    InputState input;
    // Whether the player is on the keys or a gamepad: from the first of the game's keys or a gamepad's
    // buttons pressed (not the back key alone: a phone has one) until the pointer next moves or
    // presses. What only keys steer (a focus ring) shows meanwhile.
    bool keysInUse() const { return keysInUse_; }

    // Camera (orthographic, centred on cameraPosition) and screen. The screen is the picture's size
    // in pixels: the output's, cut to the aspect ratios of the config. It stays as it is while a
    // scene runs (the scene was fitted to it) and follows the output at the next scene load.
    Vec2 cameraPosition{0, 0};
    float orthographicSize = 5;
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    // The output the picture goes to; taken up at the next scene load (and by the first one).
    void setOutputSize(int width, int height);
    // The screen an output of this size shows: the largest centred part with an allowed ratio.
    struct Size {
        int width, height;
        bool operator==(const Size&) const = default;
    };
    Size fitScreen(int outputWidth, int outputHeight) const;
    Size outputSize() const { return output_; }
    Vec3 screenToWorld(const Vec3& pixel) const;
    Vec3 worldToScreen(const Vec3& world) const;
    // Front-most (lowest world z) enabled box collider under a world point.
    GameObject* overlapPoint(const Vec2& world) const;

    // Random
    void seed(std::uint32_t s) { rng_.seed(s); }
    int randomRange(int a, int b);  // uniform in [a, b); a when b <= a

    // A short line over the scene for `seconds` of real time, fading in and out, then gone: in front
    // of everything the scene draws, and no part of the scene, so a window's own messages (a
    // recording kept) show without changing the game. A new line replaces the one up.
    void showNotice(const std::string& text, float seconds);
    void setNoticeLook(NoticeLook look) { noticeLook_ = std::move(look); }
    const std::string& noticeText() const { return noticeText_; }  // "" when none is up

    // Overlay drawing, from OnOverlay
    Color overlayColor{1, 1, 1, 1};
    int overlayDepth = 0;
    void overlayTexture(float x, float y, float w, float h, const std::string& sprite);

    // One frame: finished downloads, start pending behaviours, frame steps, timed routines, animations,
    // removals, pending scene load, overlay pass. `realDelta` is unscaled seconds.
    void step(float realDelta);
    // The draw list of the current scene state.
    DrawList buildDrawList() const;

    // Seconds the last step spent in its parts: start and frame steps with removals and the
    // overlay pass, timed routines, animations, and a scene load when there was one.
    struct StepTimes {
        double update = 0, routines = 0, animation = 0, load = 0;
    };
    const StepTimes& stepTimes() const { return stepTimes_; }
    // Active objects of the scene.
    std::size_t activeObjectCount() const {
        refreshLists();
        return nodes_.size();
    }

    // Quit
    void quit(int code = 0) { quitRequested_ = true; exitCode_ = code; }
    bool quitRequested() const { return quitRequested_; }
    // A platform that cannot end the program (a browser page that stays) takes the request and goes on.
    void cancelQuit() { quitRequested_ = false; exitCode_ = 0; }
    int exitCode() const { return exitCode_; }

    // Records
    std::vector<AudioEvent> audioEvents;
    std::vector<std::string> logLines;  // every line logged, for tests

    // Timed routines
    void adoptRoutine(Behaviour* owner, Routine routine);
    std::size_t pendingRoutines() const { return routines_.size(); }
    // Real seconds until the first timed wait of a routine is over at the present time scale
    // (infinity when none is timed, or the time stands still): a still picture may rest that long.
    double secondsToNextWait() const;

private:
    friend class GameObject;
    struct ScheduledRoutine {
        Ref<Behaviour> owner;
        Routine::Handle handle;
    };
    struct DelayedRemoval {
        std::weak_ptr<GameObject> obj;
        double at;
    };
    struct Listener {
        Ref<Behaviour> owner;
        std::function<void()> fn;
    };

    void notifyActivated(GameObject* obj);  // awakes what activation brings in
    void notifyComponentAdded(GameObject* obj, Component* c);
    // Something was added, removed, moved, activated or deactivated: the lists below are stale.
    void sceneChanged() { listsStale_ = true; }
    void awake(Behaviour* b);
    static void markTemplate(GameObject* root, bool asTemplate);  // the whole tree
    std::shared_ptr<GameObject> makeObject(const std::string& name);
    void detach(GameObject* obj);
    void attachTo(std::shared_ptr<GameObject> obj, GameObject* parent);
    void awakeTree(GameObject* obj);
    void collect(GameObject* obj, std::vector<GameObject*>& out) const;
    void refreshLists() const;
    void runStarts();
    void runUpdates();
    void runRoutines();
    void runAnimations();
    void runRemovals();
    void doSceneLoad(const std::string& name);

    EngineConfig config_;
    std::vector<std::shared_ptr<GameObject>> roots_;
    std::vector<std::shared_ptr<GameObject>> templates_;
    std::vector<std::shared_ptr<GameObject>> graveyard_;
    std::vector<DelayedRemoval> delayed_;
    std::vector<ScheduledRoutine> routines_;
    std::vector<Listener> listeners_;
    std::map<std::string, SceneBuilder> scenes_;
    std::string sceneName_;
    std::string pendingScene_;
    bool building_ = false;
    int lastId_ = 0;

    bool keysInUse_ = false;
    Vec3 lastPointer_{0, 0, 0};
    int screenWidth_ = 480, screenHeight_ = 800;
    Size output_{0, 0};  // the latest output size; 0 x 0 before any was given
    float deltaTime_ = 0, smoothDeltaTime_ = 0, smoothedUnscaled_ = 0, unscaledDeltaTime_ = 0;
    double gameTime_ = 0;
    std::uint64_t frame_ = 0;
    std::vector<OverlayItem> overlay_;
    std::string noticeText_;
    float noticeLeft_ = 0, noticeSeconds_ = 0;  // real time still up, and in all
    NoticeLook noticeLook_;
    void addNotice(std::vector<DrawItem>& items) const;
    StepTimes stepTimes_;

    // What the frame steps walk, in scene order, made anew only after the scene changed: the
    // active objects (each with the index of its parent in the list, or -1), their behaviours and
    // the objects that animate. Templates and inactive subtrees are not in them.
    struct Node {
        GameObject* obj;
        int parent;
    };
    mutable bool listsStale_ = true;
    mutable std::vector<Node> nodes_;
    mutable std::vector<Behaviour*> behaviours_;
    mutable std::vector<GameObject*> animated_;
    mutable bool startsPending_ = true;  // some behaviour may be waiting for its start step
    // The drawing order of the last draw list: reused while the same items have the same depths.
    struct DrawKey {
        std::uint32_t item;  // node index * 2 + (0 sprite, 1 text)
        float z;
        bool operator==(const DrawKey&) const = default;
    };
    mutable std::vector<DrawKey> drawKeys_;
    mutable std::vector<std::uint32_t> drawOrder_;
    mutable std::vector<VisualTransform> transforms_;
    std::mt19937 rng_;
    bool quitRequested_ = false;
    int exitCode_ = 0;

    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<AudioDevice> audio_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<AdProvider> ads_;
    std::unique_ptr<Translations> translations_;
    std::unique_ptr<Downloads> downloads_;
    std::unique_ptr<SpriteLibrary> sprites_;
    std::unique_ptr<AnimationLibrary> animations_;
    bool audioSuspended_ = false;  // the audio device was told the player is away
    Engine* previous_ = nullptr;
};

}  // namespace engine
