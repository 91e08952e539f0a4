/*
 * Ties requests made by game code to the engine's downloads through a shared State. Sending asks
 * Downloads for a State once, and awaiting it parks the routine on that State's done flag.
 * Downloads::collect later stores the result first and sets the flag last, so a resumed routine
 * finds its answer in place. Downloads holds each State weakly, so dropping the request is enough
 * to make a late answer go nowhere. Refused requests get an id and wait for collect like sent
 * ones.
 */
#include "WebRequest.h"

#include "DataFile.h"
#include "Engine.h"

namespace engine {

WebRequest WebRequest::Get(const std::string& url) { return WebRequest(url, Downloader::Kind::Text); }

WebRequest WebRequest::GetTexture(const std::string& url) { return WebRequest(url, Downloader::Kind::Image); }

WebRequest& WebRequest::operator=(WebRequest&& o) noexcept {
    if (this != &o) {
        cancel();
        url_ = std::move(o.url_);
        kind_ = o.kind_;
        state_ = std::move(o.state_);
    }
    return *this;
}

WebRequest::~WebRequest() { cancel(); }

void WebRequest::cancel() {
    // A finished request has nothing to withdraw, and one that outlives the engine has nobody to
    // ask, so both only let go of their State.
    if (state_ && !state_->done && Engine::hasCurrent()) Engine::current().downloads().cancel(state_->id);
    state_.reset();
}

WebRequest::Send WebRequest::SendWebRequest() {
    if (!state_) state_ = Engine::current().downloads().start(url_, kind_);
    return Send{state_};
}

void WebRequest::Send::await_suspend(Routine::Handle h) const noexcept {
    auto& e = Engine::current();
    h.promise().resumeAt = -1;
    h.promise().suspendedFrame = e.frame();
    // This points into the State, which the Send being awaited keeps alive for as long as the
    // routine is suspended.
    h.promise().until = &state->done;
}

Texture2D WebRequest::texture() const {
    if (!state_ || !state_->done || !state_->result.image) return {};
    return {state_->result.image, "download:" + std::to_string(state_->id)};
}

std::shared_ptr<WebRequest::State> Downloads::start(const std::string& url, Downloader::Kind kind) {
    auto state = std::make_shared<WebRequest::State>();
    state->id = ++lastId_;
    if (!isWebAddress(url)) {
        refused_.push_back({state->id, "only http and https addresses are downloaded", {}, {}});
    } else if (!downloader_) {
        refused_.push_back({state->id, "downloads are not available here", {}, {}});
    } else {
        ++sent_;
        downloader_->start(state->id, url, kind);
    }
    running_[state->id] = state;
    return state;
}

void Downloads::cancel(std::uint64_t id) {
    if (running_.erase(id) && downloader_) downloader_->cancel(id);
}

void Downloads::collect(SpriteLibrary& sprites) {
    std::vector<Downloader::Result> finished = std::move(refused_);
    refused_.clear();
    if (downloader_)
        for (auto& r : downloader_->finished()) finished.push_back(std::move(r));
    for (auto& result : finished) {
        auto it = running_.find(result.id);
        if (it == running_.end()) continue;  // cancelled: nobody waits for it any more
        auto state = it->second.lock();
        running_.erase(it);
        if (!state) continue;
        // The sprite name must match the one texture() builds from the id.
        if (result.image) sprites.addImage("download:" + std::to_string(result.id), result.image);
        // What went wrong may quote the server (a redirect's address): one short, printable line.
        result.error = escaped(result.error, 300);
        state->result = std::move(result);
        state->done = true;
    }
}

}  // namespace engine
