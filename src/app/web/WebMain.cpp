// The game in a browser page. The page's address may carry a few of the program's options
// (?seed=3&classic, see the page). main() sets the game up and returns into the browser, which then
// calls lodestar_frame() whenever a frame is due (browser/loop.js), so what the game needs lives in
// one object for the page's life.
#include <emscripten.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>

#include "app/CommandLine.h"
#include "app/GameLanguage.h"
#include "engine/AnimationLibrary.h"
#include "engine/FramePacer.h"
#include "engine/Api.h"
#include "engine/SpriteLibrary.h"
#include "engine/StateDump.h"
#include "engine/WebRequest.h"
#include "engine/backends/Backends.h"
#include "engine/backends/Letterbox.h"
#include "engine/backends/web/Browser.h"
#include "scenes/Launch.h"

namespace {

// As in a desktop window (FramePacer's rate): a picture that has not changed for kStillFrames
// frames is looked at again only every kStillLook seconds, or as soon as the player does something.
using engine::FramePacer;

struct WebGame {
    std::unique_ptr<engine::Engine> engine;
    std::unique_ptr<engine::backends::Window> window;
    std::string firstScene;
    bool started = false;
    bool ended = false;
    double last = 0;
    int stillFrames = 0;
    std::string scene;  // the scene the page was last told of
    std::string state;  // the last state dump handed to the page
};

WebGame* page = nullptr;

void stop(const std::string& why) {
    if (!why.empty()) std::cerr << "lodestar: " << why << "\n";
    page->ended = true;
    lodestar_page_ended(why.c_str());
}

// The first frame waits for the art and the font the page's first data package brings (the rest of
// the data comes after it, and the sounds join in as they are decoded).
bool ready() {
    int total = 0;
    int pending = lodestar_assets_pending(&total);
    if (pending <= 0) return true;
    float done = total > 0 ? static_cast<float>(total - pending) / static_cast<float>(total) : 0.0f;
    // TRANSLATORS: the page's line while the art is made, before the first frame
    lodestar_page_progress(engine::tr("Preparing the jewels").c_str(), done);
    return false;
}

// One frame: input, a step and, while the page is seen, the picture. Returns the seconds the page
// may rest before the next one (0: at the next animation frame).
double step(WebGame& g) {
    engine::Engine& eng = *g.engine;
    if (!g.started) {
        if (!ready()) return 0;
        g.started = true;
        // The first scene is laid out for the canvas as it is now.
        g.window->poll(eng.input);
        eng.setOutputSize(eng.input.outputWidth, eng.input.outputHeight);
        if (!g.firstScene.empty()) eng.loadSceneNow(g.firstScene);
        g.last = engine::backends::monotonicSeconds();
    }
    const bool wasAway = eng.input.away;
    g.window->poll(eng.input);
    double now = engine::backends::monotonicSeconds();
    if (wasAway) g.last = now;  // the time the page was hidden is no time of the game's
    float dt = static_cast<float>(now - g.last);
    g.last = now;
    // A stall is not a leap in game time; a still screen's look may be half a second of it (and the
    // page's timer a little late).
    const float longest = static_cast<float>(g.stillFrames >= FramePacer::kStillFrames ? FramePacer::kStillLook * 1.2
                                                                                      : FramePacer::kLongestFrame);
    if (dt > longest) dt = longest;
    const bool input = eng.input.pressed || eng.input.released || eng.input.back || eng.input.held;
    eng.step(dt);
    if (eng.quitRequested()) {
        // A page cannot end the game: the browser goes back to the page before, as its own back
        // would have done; where there is none, the game stays on its home menu.
        eng.cancelQuit();
        lodestar_page_leave();
    }
    if (eng.sceneName() != g.scene) lodestar_page_scene((g.scene = eng.sceneName()).c_str());
    if (eng.input.away) return 0;  // nothing is drawn for a hidden page, and no frame is asked for
    g.window->renderer().present(eng.buildDrawList());
    const bool presented = g.window->presented();
    g.stillFrames = presented || input ? 0 : g.stillFrames + 1;
    // Looks at a still screen are kStillLook apart from start to start, or sooner when a timed
    // routine is due (the splash's wait ends on time).
    if (g.stillFrames < FramePacer::kStillFrames) return 0;
    const double rest =
        std::min(FramePacer::kStillLook, eng.secondsToNextWait()) - (engine::backends::monotonicSeconds() - now);
    return std::max(0.0, rest);
}

}  // namespace

// The next frame, called by the page's loop; the seconds it may rest after it, or -1 when the game
// has ended (the page shows why).
extern "C" EMSCRIPTEN_KEEPALIVE double lodestar_frame() {
    if (!page || page->ended) return -1;
    try {
        return step(*page);
    } catch (const std::exception& e) {
        stop(e.what());
        return -1;
    }
}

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
    config.resourcesDir = "/Resources";  // the page's data packages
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

    // The texts in the language the page's address, the setting or the browser asks for.
    char languages[256] = {0};
    lodestar_browser_languages(languages, sizeof languages);
    cl->launch.systemLanguage = languages;
    eng.setTranslations(engine::backends::openTranslations(
        "/locale", app::chosenLanguage(cl->launch, eng.settings(), engine::backends::catalogueLanguages("/locale"))));

    page->firstScene = game::configure(eng, cl->launch, error);
    if (!error.empty()) {
        std::cerr << "lodestar: " << error << " (in the page's address)\n";
        game::LaunchOptions plain;
        page->firstScene = game::configure(eng, plain, error);
    }
    lodestar_loop_start();
    return 0;
}
