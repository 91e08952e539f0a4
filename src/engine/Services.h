#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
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
    // While the player is away (the page hidden, the window minimised) nothing sounds; afterwards
    // what was playing goes on where it was.
    virtual void setSuspended(bool) {}
};

// Durable key-value store for strings and integers.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::string> getString(const std::string& key) = 0;
    virtual std::optional<int> getInt(const std::string& key) = 0;
    // What is stored under `key` as text, whatever its kind: an integer in decimal, a value of a
    // kind the game never writes as the text it holds. Absent only when nothing is stored, so a value
    // that is there but cannot be used is told apart from none.
    virtual std::optional<std::string> getRaw(const std::string& key) = 0;
    virtual void setString(const std::string& key, const std::string& value) = 0;
    virtual void setInt(const std::string& key, int value) = 0;
    virtual void remove(const std::string& key) = 0;
    // Runs `change`, whose reads and writes of this store (directly or through the engine's
    // Settings) are one transaction: they see the store as it is when it starts, no other copy of the
    // game writes in between, and when `change` throws none of its writes is kept. Calls nest: an
    // inner one is part of the outer one.
    //
    // A store that cannot write its file just then (locked, read-only, gone) makes the change in this
    // session's memory and keeps it, to run it again, against what the file holds by then, at the next
    // write that reaches the file. So `change` holds what it needs by value (a result it hands back
    // goes through something it holds, a shared pointer), and reads and writes nothing but the store.
    virtual void atomically(const std::function<void()>& change) = 0;
};

// The operating system: opening a browser or store page.
class Platform {
public:
    virtual ~Platform() = default;
    // Starts the system's URL opener without a shell; false when it could not be started.
    virtual bool launchUrl(const std::string& url) = 0;
    // How many openers started since the last call have given up since (no browser to hand the
    // page to). An opener reports late, so this is asked again and again.
    virtual int takeFailedLaunches() { return 0; }
};


// Whether `url` is an http or https address with a host, free of spaces and control characters:
// the only addresses the game opens or downloads.
bool isWebAddress(const std::string& url);

// What one web download may take. Everything from the network is untrusted: a server may be slow,
// send too much or lie about what it sends.
struct DownloadLimits {
    std::size_t maxTextBytes = 256 << 10;   // a text (the games catalogue) larger than this is refused
    std::size_t maxImageBytes = 1 << 20;    // so is an image file
    int maxImageSide = 512;                 // and an image wider or taller than this many pixels
    int keptImageSide = 256;                // larger images are scaled down to this when decoded
    double connectSeconds = 10;             // to reach the server
    double totalSeconds = 20;               // for the whole download, redirects included
};

struct Image;

// Web downloads (GET) of text or image data, run off the game thread. Requests are numbered by
// the engine; finished ones are collected between frames, so completion never races the game.
class Downloader {
public:
    enum class Kind { Text, Image };
    struct Result {
        std::uint64_t id = 0;
        std::string error;                  // empty on success: what went wrong, for the log
        std::string text;                   // a text download's body
        std::shared_ptr<const Image> image; // an image download's decoded pixels
    };
    virtual ~Downloader() = default;
    // Starts downloading `url` (already checked to be http or https). Never blocks.
    virtual void start(std::uint64_t id, const std::string& url, Kind kind) = 0;
    // The answer is no longer wanted: the download stops and its result is never reported.
    // Never blocks, however slow the server.
    virtual void cancel(std::uint64_t id) = 0;
    // The downloads that finished since the last call, in the order they finished.
    virtual std::vector<Result> finished() = 0;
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
    std::optional<std::string> getRaw(const std::string& key) override {
        if (auto s = getString(key)) return s;
        if (auto i = getInt(key)) return std::to_string(*i);
        return std::nullopt;
    }
    // Nothing else shares this store, so running the change is the transaction; one that throws
    // leaves what was there before.
    void atomically(const std::function<void()>& change) override {
        auto strings = strings_;
        auto ints = ints_;
        try {
            change();
        } catch (...) {
            strings_ = std::move(strings);
            ints_ = std::move(ints);
            throw;
        }
    }

private:
    std::map<std::string, std::string> strings_;
    std::map<std::string, int> ints_;
};

}  // namespace engine
