#pragma once
// The facades game code uses. Each forwards to the current engine.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Engine.h"

namespace engine {

struct Time {
    static float deltaTime() { return Engine::current().deltaTime(); }
    static float unscaledDeltaTime() { return Engine::current().unscaledDeltaTime(); }
    static float smoothDeltaTime() { return Engine::current().smoothDeltaTime(); }
    static float timeScale() { return Engine::current().timeScale; }
    static void setTimeScale(float s) { Engine::current().timeScale = s; }
    static double time() { return Engine::current().gameTime(); }
};

struct Input {
    static Vec3 pointerPosition() { return Engine::current().input.pointer; }
    static bool pointerDown() { return Engine::current().input.pressed; }
    static bool pointerUp() { return Engine::current().input.released; }
    static bool pointerHeld() { return Engine::current().input.held; }
    // The page was hidden or the window minimised or left this frame.
    static bool focusLost() { return Engine::current().input.focusLost; }
    // The back key: Escape, a phone's back button, or the gamepad's east button.
    static bool backPressed() {
        const InputState& in = Engine::current().input;
        return in.back || (in.buttons & bitOf(PadButton::East));
    }
    static bool keyPressed(Key k) { return Engine::current().input.keys & bitOf(k); }
    static bool buttonPressed(PadButton b) { return Engine::current().input.buttons & bitOf(b); }
    // The way an arrow key or the d-pad pointed this frame, y up: (1, 0) right ... (0, 0) none.
    static Vec2 direction();
    // Enter, Space or the gamepad's south button.
    static bool confirmPressed() {
        return keyPressed(Key::Enter) || keyPressed(Key::Space) || buttonPressed(PadButton::South);
    }
    static bool startPressed() { return buttonPressed(PadButton::Start); }
    // The player is on the keys or a gamepad (see Engine::keysInUse).
    static bool keysInUse() { return Engine::current().keysInUse(); }
};

struct Screen {
    static int width() { return Engine::current().screenWidth(); }
    static int height() { return Engine::current().screenHeight(); }
};

struct Camera {
    static Vec3 ScreenToWorldPoint(const Vec3& p) { return Engine::current().screenToWorld(p); }
    static Vec3 WorldToScreenPoint(const Vec3& p) { return Engine::current().worldToScreen(p); }
    static float orthographicSize() { return Engine::current().orthographicSize; }
};

struct Physics2D {
    static GameObject* OverlapPoint(const Vec2& world) { return Engine::current().overlapPoint(world); }
};

struct Object {
    static GameObject* Create(const std::string& name, GameObject* parent = nullptr) {
        return Engine::current().createObject(name, parent);
    }
    static GameObject* Instantiate(GameObject* original, GameObject* parent = nullptr) {
        return Engine::current().instantiate(original, parent);
    }
    static void Destroy(GameObject* obj, float delay = 0) { Engine::current().destroy(obj, delay); }
    static void DontDestroyOnLoad(GameObject* obj) { Engine::current().keepOnLoad(obj); }
    static GameObject* Find(std::string_view name) { return Engine::current().find(name); }
};

struct SceneManager {
    static void LoadScene(const std::string& name) { Engine::current().loadScene(name); }
    static const std::string& activeScene() { return Engine::current().sceneName(); }
    // `fn` runs after every completed scene load while `owner` lives.
    static void AddLoadedListener(Behaviour* owner, std::function<void()> fn) {
        Engine::current().addSceneLoadedListener(owner, std::move(fn));
    }
};

struct Random {
    static int Range(int a, int b) { return Engine::current().randomRange(a, b); }
};

// Strings and integers by key; absent keys read as the given default.
struct Settings {
    static std::string GetString(const std::string& key, const std::string& def = "");
    static int GetInt(const std::string& key, int def = 0);
    // Whether anything is stored under the key, of whatever kind (one that cannot be used too).
    static bool HasKey(const std::string& key);
    // The stored text whatever its kind (SettingsStore::getRaw); absent when there is none.
    static std::optional<std::string> GetRaw(const std::string& key);
    // Whether the key holds a string (not a number, nor a value of a kind the game never writes).
    static bool HasString(const std::string& key);
    static void SetString(const std::string& key, const std::string& value);
    static void SetInt(const std::string& key, int value);
    static void DeleteKey(const std::string& key);
    // Runs a read-change-write as one transaction of the store (SettingsStore::atomically): no
    // other copy of the game writes in between. `change` holds what it needs by value; it may be run
    // again later, against what is stored then, when the store cannot be written now.
    static void Atomically(const std::function<void()>& change);
};

struct Resources {
    // The text of a resource by path under the resources folder (no extension is added). When there
    // is none, `why` (if given) says what is wrong: not found, a folder, too large, ...
    static std::optional<std::string> LoadText(const std::string& path, std::string* why = nullptr);
    // Text resources are small; anything larger than this is not game data.
    static constexpr std::size_t kMaxTextBytes = 4 << 20;
    static std::string fullPath(const std::string& path);
};

struct Advertising {
    static void ShowBanner() { Engine::current().ads().showBanner(); }
    static void HideBanner() { Engine::current().ads().hideBanner(); }
    static void ShowFullScreen(std::function<void()> onClose) {
        Engine::current().ads().showFullScreen(std::move(onClose));
    }
};

struct OS {
    // Opens http and https addresses only; anything else is refused and logged.
    static bool OpenURL(const std::string& url);
    // How many pages opened since the last call could not be shown after all (see Platform).
    static int TakeFailedOpens();
    static void Quit(int code = 0) { Engine::current().quit(code); }
};

struct Log {
    static void Info(const std::string& message);
    static void Error(const std::string& message);
};

// The short line over the scene (see Engine::showNotice).
struct NoticeLine {
    static void Show(const std::string& text, float seconds) { Engine::current().showNotice(text, seconds); }
    static void SetLook(NoticeLook look) { Engine::current().setNoticeLook(std::move(look)); }
    static const std::string& Text() { return Engine::current().noticeText(); }
};

struct Overlay {
    static Color color() { return Engine::current().overlayColor; }
    static void setColor(const Color& c) { Engine::current().overlayColor = c; }
    static void setDepth(int d) { Engine::current().overlayDepth = d; }
    static void DrawTexture(float x, float y, float w, float h, const std::string& sprite) {
        Engine::current().overlayTexture(x, y, w, h, sprite);
    }
};

// Class-level fields of the game, registered per class for the state dump.
struct StaticFields {
    using Describer = std::function<void(FieldVisitor&)>;
    static void Register(const std::string& className, Describer d);
    static const std::vector<std::pair<std::string, Describer>>& all();
};

// Lists that the game appends to and the state dump empties ("sounds", ...).
struct DumpLog {
    static void Record(const std::string& list, const std::string& entry);
    static std::map<std::string, std::vector<std::string>>& lists();
};

}  // namespace engine
