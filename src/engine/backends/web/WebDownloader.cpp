// Web downloads through the browser's fetch (browser.js): never blocking, within the engine's
// limits (size counted as bytes arrive, a time limit for the whole download; the browser keeps to
// http and https). PNG and JPEG images are decoded by the browser. The page's server, or the
// catalogue's, must allow the page to read the answer (cross-origin requests).
#include <algorithm>
#include <string>
#include <vector>

#include "../Backends.h"
#include "../../SpriteLibrary.h"
#include "Browser.h"

namespace engine::backends::web {
namespace {

class WebDownloader : public Downloader {
public:
    explicit WebDownloader(const DownloadLimits& limits) : limits_(limits) {}

    void start(std::uint64_t id, const std::string& url, Kind kind) override {
        const bool image = kind == Kind::Image;
        lodestar_fetch_start(static_cast<double>(id), url.c_str(), image ? 1 : 0,
                             static_cast<double>(image ? limits_.maxImageBytes : limits_.maxTextBytes),
                             limits_.maxImageSide, limits_.keptImageSide,
                             std::max(limits_.connectSeconds, limits_.totalSeconds));
    }

    void cancel(std::uint64_t id) override { lodestar_fetch_cancel(static_cast<double>(id)); }

    std::vector<Result> finished() override {
        std::vector<Result> results;
        int failed = 0, bytes = 0, width = 0, height = 0;
        for (double id; (id = lodestar_fetch_peek(&failed, &bytes, &width, &height)) >= 0;) {
            Result r;
            r.id = static_cast<std::uint64_t>(id);
            std::string text(static_cast<std::size_t>(bytes) + 1, '\0');
            std::shared_ptr<Image> image;
            if (!failed && width > 0 && height > 0) {
                image = std::make_shared<Image>();
                image->width = width;
                image->height = height;
                image->rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
            }
            lodestar_fetch_take(text.data(), static_cast<int>(text.size()), image ? image->rgba.data() : nullptr);
            text.resize(static_cast<std::size_t>(bytes));
            (failed ? r.error : r.text) = std::move(text);
            r.image = std::move(image);
            results.push_back(std::move(r));
        }
        return results;
    }

private:
    DownloadLimits limits_;
};

}  // namespace
}  // namespace engine::backends::web

namespace engine::backends {

std::unique_ptr<Downloader> createDownloader(const DownloadLimits& limits) {
    return std::make_unique<web::WebDownloader>(limits);
}

}  // namespace engine::backends
