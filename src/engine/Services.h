#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "DrawList.h"

namespace engine {

class SpriteLibrary;

// Turns a frame's draw list into pixels: a window, or an offscreen surface for screenshots.
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void present(const DrawList& frame) = 0;
    // Draws the frame offscreen and writes it as PNG; false (and a logged reason) on failure.
    virtual bool screenshot(const DrawList& frame, const std::string& pngPath) = 0;
};

// Sound output. Voices are numbered by the device; -1 means none.
class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    virtual void playOneShot(const std::string& clip, float volume) = 0;
    virtual int startLoop(const std::string& clip, float volume, bool loop) = 0;
    virtual void setMuted(int voice, bool muted) = 0;
    virtual void stop(int voice) = 0;
};

// Durable key-value store for strings and integers.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> getString(const std::string& key) = 0;
    virtual std::optional<int> getInt(const std::string& key) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void remove(const std::string& key) = 0;
};

// The operating system: opening a browser or store page.
class Platform {
public:
    virtual ~Platform() = default;
    // Starts the system's URL opener without a shell; false when it could not be started.
    virtual bool launchUrl(const std::string& url) = 0;
};

// Advertising: banner and full-screen advertisements.
class AdProvider {
public:
    virtual ~AdProvider() = default;
    virtual void showBanner() = 0;
    virtual void hideBanner() = 0;
    virtual bool bannerShown() const = 0;
    // Runs `onClose` when the advertisement closes, or at once when none is ready.
    virtual void showFullScreen(std::function<void()> onClose) = 0;
};

// The default provider: no advertisement is ever ready.
class NoAds : public AdProvider {
public:
    void showBanner() override { banner_ = true; }
    void hideBanner() override { banner_ = false; }
    bool bannerShown() const override { return banner_; }
    void showFullScreen(std::function<void()> onClose) override {
        ++fullScreenRequests;
        if (onClose) onClose();
    }
    int fullScreenRequests = 0;

private:
    bool banner_ = false;
};

}  // namespace engine

#include <map>
namespace engine {

// Sound output that plays nothing: headless runs, tests, machines without a sound device.
// Voices are still numbered, so the callers' bookkeeping is the same as with real sound.
class SilentAudio : public AudioDevice {
public:
    void playOneShot(const std::string&, float) override {}
    int startLoop(const std::string&, float, bool) override { return nextVoice_++; }
    void setMuted(int, bool) override {}
    void stop(int) override {}

private:
    int nextVoice_ = 1;
};

// Settings kept in memory only (tests, and the fallback when no store can be opened).
class MemorySettings : public SettingsStore {
public:
    std::optional<std::string> getString(const std::string& key) override {
        auto it = strings_.find(key);
        if (it == strings_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> getInt(const std::string& key) override {
        auto it = ints_.find(key);
        if (it == ints_.end()) return std::nullopt;
        return it->second;
    }
    void setString(const std::string& key, const std::string& value) override {
        ints_.erase(key);
        strings_[key] = value;
    }
    void setInt(const std::string& key, int value) override {
        strings_.erase(key);
        ints_[key] = value;
    }
    void remove(const std::string& key) override {
        strings_.erase(key);
        ints_.erase(key);
    }

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, int> ints_;
};

}  // namespace engine
