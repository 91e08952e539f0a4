// The page as the game's platform: pages open in a new tab, time is the browser's clock, and the
// browser paces the frames, so the game never sleeps.
#include <emscripten.h>

#include <iostream>

#include "../Backends.h"
#include "Browser.h"

namespace engine::backends::web {
namespace {

class WebPlatform : public Platform {
public:
    bool launchUrl(const std::string& url) override {
        if (lodestar_open_url(url.c_str())) return true;
        std::cerr << "[error] the browser did not open " << url << " (a blocked pop-up?)\n";
        return false;
    }
};

}  // namespace
}  // namespace engine::backends::web

namespace engine::backends {

std::unique_ptr<Platform> createPlatform() { return std::make_unique<web::WebPlatform>(); }

double monotonicSeconds() { return emscripten_get_now() / 1000.0; }

void sleepSeconds(double) {}

std::unique_ptr<Renderer> createOffscreenRenderer(const RenderConfig&) {
    std::cerr << "[error] offscreen drawing: not in the browser\n";
    return nullptr;
}

}  // namespace engine::backends
