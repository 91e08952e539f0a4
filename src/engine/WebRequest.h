#pragma once
// Web downloads for game code: a GET request of text or of an image, run off the game thread by
// the engine's downloader, awaited in a timed routine:
//
//     WebRequest www = WebRequest::Get(url);
//     co_await www.SendWebRequest();
//     if (www.error().empty()) use(www.text());
//
// The routine resumes on the game thread between frames, in the frame after the download finished
// (never in the frame it started), so what the game does never depends on which thread ran when.
// A request that goes away unfinished (its routine's owner was removed) cancels its download; a
// late answer is dropped.
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "Routine.h"
#include "Services.h"
#include "SpriteLibrary.h"

namespace engine {

// Decoded pixels that a sprite is drawn from, shared by whoever shows them.
struct Texture2D {
    std::shared_ptr<const Image> pixels;
    std::string sprite;  // the sprite made from the pixels, named after the download
    int width() const { return pixels ? pixels->width : 0; }
    int height() const { return pixels ? pixels->height : 0; }
    explicit operator bool() const { return pixels != nullptr; }
};

class WebRequest {
public:
    struct State {
        std::uint64_t id = 0;
        bool done = false;
        Downloader::Result result;
    };

    // Text, or an image whose pixels become a sprite. Nothing is sent before SendWebRequest.
    static WebRequest Get(const std::string& url);
    static WebRequest GetTexture(const std::string& url);

    WebRequest(WebRequest&& o) noexcept = default;
    WebRequest& operator=(WebRequest&& o) noexcept;
    ~WebRequest();

    struct Send {
        std::shared_ptr<State> state;
        bool await_ready() const noexcept { return state->done; }
        void await_suspend(Routine::Handle h) const noexcept;
        void await_resume() const noexcept {}
    };
    // Starts the download; await the result to wait until it has finished.
    Send SendWebRequest();

    const std::string& url() const { return url_; }
    bool isDone() const { return state_ && state_->done; }
    // Empty on success; otherwise what went wrong ("HTTP 404", "more than 262144 bytes", ...).
    const std::string& error() const { return state_->result.error; }
    const std::string& text() const { return state_->result.text; }
    // An image download's pixels and the sprite drawn from them (empty after an error).
    Texture2D texture() const;

private:
    WebRequest(std::string url, Downloader::Kind kind) : url_(std::move(url)), kind_(kind) {}
    void cancel();

    std::string url_;
    Downloader::Kind kind_;
    std::shared_ptr<State> state_;
};

// The engine's side: numbers the requests, hands them to the downloader and, once a frame, puts
// the finished ones where their requests see them. Without a downloader every request fails.
class Downloads {
public:
    void setDownloader(std::unique_ptr<Downloader> d) { downloader_ = std::move(d); }
    Downloader* downloader() const { return downloader_.get(); }
    std::shared_ptr<WebRequest::State> start(const std::string& url, Downloader::Kind kind);
    void cancel(std::uint64_t id);
    // Between frames: the finished downloads reach their requests.
    void collect(SpriteLibrary& sprites);
    // Requests handed to the downloader so far (refused addresses are not sent anywhere).
    std::uint64_t sent() const { return sent_; }
    std::size_t running() const { return running_.size(); }

private:
    std::unique_ptr<Downloader> downloader_;
    std::map<std::uint64_t, std::weak_ptr<WebRequest::State>> running_;
    std::vector<Downloader::Result> refused_;  // reported at the next collect, like any answer
    std::uint64_t lastId_ = 0;
    std::uint64_t sent_ = 0;
};

}  // namespace engine
