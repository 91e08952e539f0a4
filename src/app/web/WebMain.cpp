// The game in a browser page. The page's address may carry a few of the program's options
// (?seed=3&classic, see the page); the browser calls frame() at every animation frame, and main()
// returns into the browser at once, so what the game needs lives in one object for the page's life.
#include <emscripten.h>

#include <chrono>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "engine/AnimationLibrary.h"
#include "engine/Api.h"
#include "engine/SpriteLibrary.h"
#include "engine/StateDump.h"
#include "engine/WebRequest.h"
#include "engine/backends/Backends.h"
#include "engine/backends/sdl/Letterbox.h"
#include "engine/backends/web/Browser.h"
#include "scenes/Launch.h"

namespace {

struct WebGame {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::backends::Window> window;
    std::string firstScene;
    bool started = false;
    double last = 0;
    std::string state;  // the last state dump handed to the page
};

WebGame* page = nullptr;

void stop(const std::string& why) {
    if (!why.empty()) std::cerr << "lodestar: " << why << "\n";
    emscripten_cancel_main_loop();
    lodestar_page_ended(why.c_str());
}

// The art and the font are read by the browser; the first scene starts when they are (sounds join
// in as they are decoded).
bool ready() {
    int total = 0;
    int pending = lodestar_assets_pending(&total);
    if (pending <= 0) return true;
    float done = total > 0 ? static_cast<float>(total - pending) / static_cast<float>(total) : 0.0f;
    lodestar_page_progress("Preparing the jewels", done);
    return false;
}

void frame() {
    WebGame& g = *page;
    engine::Engine& eng = *g.engine;
    try {
        if (!g.started) {
            if (!ready()) return;
            g.started = true;
            // The first scene is laid out for the canvas as it is now.
            g.window->poll(eng.input);
            eng.setOutputSize(eng.input.outputWidth, eng.input.outputHeight);
            if (!g.firstScene.empty()) eng.loadSceneNow(g.firstScene);
            g.last = engine::backends::monotonicSeconds();
        }
        g.window->poll(eng.input);
        double now = engine::backends::monotonicSeconds();
        float dt = static_cast<float>(now - g.last);
        g.last = now;
        if (dt > 0.1f) dt = 0.1f;  // a hidden tab or a stall is not a leap in game time
        eng.step(dt);
        if (eng.quitRequested()) {
            stop("");
            return;
        }
        g.window->renderer().present(eng.buildDrawList());
        lodestar_page_frame();
    } catch (const std::exception& e) {
        stop(e.what());
    }
}

}  // namespace

// The game state as JSON text, as --dump-state writes it: for the browser test and bug reports.
extern "C" EMSCRIPTEN_KEEPALIVE const char* lodestar_state() {
    if (!page) return "{}";
    page->state = engine::dumpState(*page->engine).dump();
    return page->state.c_str();
}

namespace {

// Screen pixels -> canvas pixels, through the letterbox the renderer draws with.
int toCanvas(const engine::Vec3& screen, float* xy) {
    int width = 1, height = 1;
    lodestar_canvas_size(&width, &height);
    auto box = engine::backends::Letterbox::fit(width, height, page->engine->screenWidth(), page->engine->screenHeight());
    xy[0] = box.toOutputX(screen.x);
    xy[1] = box.toOutputY(screen.y);
    return 1;
}

}  // namespace

// Canvas pixels of the centre of a board position in the running play; 0 when there is no board.
extern "C" EMSCRIPTEN_KEEPALIVE int lodestar_cell_point(int bx, int by, float* xy) {
    if (!page) return 0;
    auto point = game::boardCellToScreen(bx, by);
    return point ? toCanvas(*point, xy) : 0;
}

// Canvas pixels of a world point (the state dump's "world" of an object).
extern "C" EMSCRIPTEN_KEEPALIVE int lodestar_world_point(float x, float y, float* xy) {
    if (!page) return 0;
    return toCanvas(page->engine->worldToScreen({x, y, 0}), xy);
}

int main(int argc, char** argv) {
    std::string error;
    auto cl = app::parseCommandLine(argc, argv, error);
    if (!cl) {
        std::cerr << "lodestar: " << error << " (in the page's address)\n";
        cl = app::CommandLine{};
    }

    engine::EngineConfig config;
    config.resourcesDir = "/Resources";  // the page's data package
    config.seed = cl->seedGiven ? cl->seed
                                : static_cast<std::uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    page = new WebGame;
    page->engine = std::make_unique<engine::Engine>(config);
    engine::Engine& eng = *page->engine;
    for (auto& e : eng.sprites().load(config.resourcesDir)) engine::Log::Error(e);

    // The canvas first: it sets the browser reading the art, which the first frame waits for.
    engine::backends::RenderConfig rc;
    rc.sprites = &eng.sprites();
    rc.fontPath = config.resourcesDir + "/Fonts/game.ttf";
    rc.referenceWidth = eng.screenWidth();
    rc.referenceHeight = eng.screenHeight();
    page->window = engine::backends::createWindow("Lodestar", rc);
    if (!page->window) {
        stop("this browser cannot show the game (no WebGL)");
        return 1;
    }
    for (auto& e : eng.animations().load(config.resourcesDir)) engine::Log::Error(e);
    eng.setSettings(engine::backends::openSettings(engine::backends::defaultDataDirectory()));
    eng.setPlatform(engine::backends::createPlatform());
    eng.downloads().setDownloader(engine::backends::createDownloader());
    eng.setAudio(engine::backends::createAudio(config.resourcesDir + "/Sounds"));

    page->firstScene = game::configure(eng, cl->launch, error);
    if (!error.empty()) {
        std::cerr << "lodestar: " << error << " (in the page's address)\n";
        game::LaunchOptions plain;
        page->firstScene = game::configure(eng, plain, error);
    }
    emscripten_set_main_loop(frame, 0, false);
    return 0;
}
