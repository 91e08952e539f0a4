#pragma once
// Textures of the sprites, made on demand from their files. Vector art (SVG) is rasterised at the
// size it is drawn at, so it stays sharp at any output resolution; bitmaps are loaded once at their
// own size. Rasters that have not been drawn for a while are freed, and all of them together stay
// under a memory budget.
//
// Two ways to ask: `covering` gives a raster covering the size, rounded up to a raster step, for
// renderers that scale textures for free (a GPU); `exact` gives one of exactly the drawn pixels,
// so that software drawing is a plain copy. A size seen for one frame only (a sprite growing or
// shrinking) is drawn from the nearest raster there is instead of making one per frame.
//
// Rasters are made by worker threads. While a new size is being made the nearest raster there is
// stands in; a sprite with no raster at all comes back `pending`, and the renderer waits for all
// that its frame needs at once (`finish`), making some of them itself, so they are made side by
// side. The rasters made ahead at the sprites' own sizes (`prewarm`) are kept while unused, so that
// an effect first shown minutes into a play still has one to stand in. They are kept packed, and
// given a texture while they are drawn: when one is first drawn the other numbered looks of the same
// thing (the frames of a count, the colours of a piece) are unpacked by the workers, as they tend to
// follow.
#include <SDL.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "../../SpriteLibrary.h"
#include "PackedPixels.h"
#include "PixelRuns.h"

namespace engine::backends::sdl {

class SpriteTextures {
public:
    // Rasters are held to this many screens' worth of pixels (the screen of the last frame drawn): a
    // full-screen background is one screen, 1.5 MB at 480 x 800 and 8.3 MB at 1080 x 1920.
    static constexpr std::size_t kBudgetScreens = 3;
    static constexpr int kMaxWorkers = 4;  // threads that make rasters
    // A size is made once it has been asked for this many frames running; one that changes sooner (a
    // sprite growing or shrinking, effects at different stages of the same animation) is drawn from
    // the nearest raster there is.
    static constexpr std::uint64_t kSteadyFrames = 4;

    SpriteTextures(SDL_Renderer* renderer, const SpriteLibrary* library);
    ~SpriteTextures();
    SpriteTextures(const SpriteTextures&) = delete;
    SpriteTextures& operator=(const SpriteTextures&) = delete;

    struct Texture {
        SDL_Texture* texture = nullptr;  // null when there is nothing to draw (yet)
        std::uint64_t serial = 0;        // tells rasters apart even when SDL reuses a texture's address
        int width = 0, height = 0;
        bool pending = false;            // no raster yet: one is being made
        bool standIn = false;            // the nearest raster there is, while the asked one is made
        bool solid = false;              // the art is one flat colour: draw a filled rectangle
        SDL_Color color{255, 255, 255, 255};  // that colour
        // Software renderers: the texture's own ARGB8888 pixels, for copying them by hand.
        const Uint32* pixels = nullptr;
        int pitch = 0;  // in pixels
        const PixelRuns* runs = nullptr;  // with the pixels
    };

    // The texture for drawing sprite `name` at about width x height output pixels, waiting for it
    // when it must be made; null when the sprite cannot be drawn (the reason is logged once).
    SDL_Texture* get(const std::string& name, float width, float height, std::uint64_t frame);
    Texture covering(const std::string& name, float width, float height, std::uint64_t frame);
    Texture exact(const std::string& name, int width, int height, std::uint64_t frame);
    // A copy of the exact raster turned clockwise by about `degrees`, on a transparent square just
    // large enough; null until it is made (and for sizes that do not stay).
    Texture turned(const std::string& name, int width, int height, float degrees, std::uint64_t frame);

    // While on, every exact size is made as soon as it is asked for, steady or not (screenshots).
    void makeEverySize(bool on) { everySize_ = on; }

    // The size in pixels of the picture drawn into, which sets the memory budget.
    void setScreen(int width, int height);
    std::size_t budget() const { return budget_; }

    // Whether the sprite's art is one flat colour all over (known once a raster of it was made):
    // it is drawn as a filled rectangle and needs no raster.
    bool solid(const std::string& name, SDL_Color& color) const;
    // The same, found out at once from a small raster made here when no raster of the art has been
    // made yet: for a sprite that may hide the whole frame, before any large raster of it is asked for.
    bool solidNow(const std::string& name, SDL_Color& color);

    // Has every small sprite of the library made at its own size, by the workers, so that a sprite
    // shown for the first time has a raster to stand in while its own size is made.
    void prewarm(float unitPixels);

    // Takes in the rasters the workers have finished (call once a frame).
    void pickUp();
    // Waits until the rasters that frames wait for are made (or every raster asked for), then
    // takes them in.
    void finish();
    void finishAll();

    // Frees the rasters last drawn before `frame`.
    void evictUnusedSince(std::uint64_t frame);
    void clear();
    std::size_t rasterCount() const;
    std::size_t bytes() const { return bytes_; }
    std::uint64_t rasterised() const { return rasterised_; }  // rasters asked of the workers so far
    std::uint64_t handedBack() const { return handedBack_; }  // rasters the workers have handed back

private:
    struct Raster {
        SDL_Texture* texture = nullptr;
        std::uint64_t serial = 0;
        int width = 0, height = 0;
        std::uint64_t lastUsed = 0;
        bool kept = false;  // made ahead at the sprite's own size: not freed for being unused
        const Uint32* pixels = nullptr;
        int pitch = 0;
        PixelRuns runs;
        // Made ahead: the pixels packed, kept all along; the texture is made from them while the
        // raster is drawn, and freed again when it is not.
        std::shared_ptr<const PackedPixels> packed;
        bool unpacking = false;  // the workers are making its texture's pixels
        bool drawn = false;      // has been drawn (or stood in) at least once
    };
    struct File {
        bool loaded = false;  // the file was read (vector art) or at least tried
        bool vector = false;
        bool failed = false;  // cannot be drawn at all: never tried again
        bool solid = false;   // every pixel the same colour
        bool judged = false;  // whether it is solid is known (from a small raster of the art)
        bool probing = false;  // a job on its way makes that small raster too
        SDL_Color color{};
        std::string name;     // a sprite drawn from it, for messages
        std::string path;
        std::string family;   // the sprite's name without the number it ends in ("" when it has none)
        float aspect = 0;     // width / height of the art
        // Rasters by size: width << 16 | height for exact ones, the raster width for covering
        // ones (high bit set); a bitmap has one, under 0.
        std::map<std::uint64_t, Raster> rasters;
        std::unordered_set<std::uint64_t> making;  // sizes handed to the workers
        struct Asked {
            std::uint64_t first = 0, last = 0;  // the frames running in which the size was asked for
        };
        std::unordered_map<std::uint64_t, Asked> askedAt;  // exact sizes without a raster
    };
    // A large raster is made in bands of rows by several workers at once, into one surface.
    struct Bands {
        SDL_Surface* target = nullptr;  // freed here unless the last band handed it on
        // Software: the texture whose pixels `target` is, handed on by the last band whatever became
        // of the bands (destroyed by the thread that takes the raster in when they failed).
        SDL_Texture* texture = nullptr;
        std::atomic<int> left{0};
        std::atomic<bool> failed{false};
        ~Bands() {
            if (target) SDL_FreeSurface(target);
        }
    };
    struct Job {
        File* file;
        std::uint64_t key;
        int boxWidth, boxHeight;  // rasterise to fit inside (covering rasters)
        int width, height;        // or stretched to exactly this (0: keep the proportions)
        float turn;               // then turn by this many degrees clockwise
        bool urgent;              // a frame waits for it
        SDL_Surface* result = nullptr;
        PixelRuns runs;  // of the result
        std::shared_ptr<Bands> bands;  // this job is rows [bandTop, bandTop + bandRows) of them
        int bandTop = 0, bandRows = 0;
        bool kept = false;  // see Raster::kept
        // Also make the small raster that tells whether the art is flat (the first job of a file
        // not judged yet): its answer, and the colour.
        bool probe = false;
        bool flat = false;
        SDL_Color color{};
        SDL_Texture* texture = nullptr;  // the result's pixels are this texture's (see Bands)
        std::string why{};               // what is wrong with the art, when there is no result
        std::shared_ptr<const PackedPixels> packed = nullptr;  // made ahead: the result packed (and freed)
        // Or no raster to make, but this one to unpack (into `unpacked`, rows end to end).
        std::shared_ptr<const PackedPixels> unpack = nullptr;
        std::vector<Uint32> unpacked = {};
    };

    File* file(const std::string& name);
    Texture request(File& file, std::uint64_t key, int boxWidth, int boxHeight, int width, int height,
                    std::uint64_t frame, float turn = 0);
    void work();
    // Makes a job taken off the queue and hands it back, with the queue's lock held on entry and
    // on return (released while it is made).
    void run(Job job, std::unique_lock<std::mutex>& lock);
    void startWorkers();      // with the queue's lock held
    void enqueue(Job job);    // with the queue's lock held; large rasters go in bands
    void finishBand(Job& job);  // a band is made: copies it in, and completes the raster after the last one
    // Whether the art is flat, always from a raster of the same small size: from whichever size of
    // it happened to be made first, the answer would depend on the workers' timing (the edges of some
    // sizes are not whole pixels).
    static SDL_Surface* makeProbe(File& file);
    static bool isFlat(const SDL_Surface* raster, SDL_Color& color);
    static void judge(File& file, bool flat, SDL_Color color);
    static SDL_Surface* make(const Job& job, std::string& why);
    void take(Job& job);
    // `made`: the texture that already holds the surface's pixels.
    Texture keep(File& file, std::uint64_t key, SDL_Surface* surface, std::uint64_t frame, PixelRuns runs = {},
                 SDL_Texture* made = nullptr);
    void keepPacked(File& file, std::uint64_t key, std::shared_ptr<const PackedPixels> packed, PixelRuns runs,
                    std::uint64_t frame);
    Texture use(File& file, Raster& raster, std::uint64_t frame);
    // Gives a packed raster its texture: unpacked here, or from the pixels a worker unpacked.
    void unpack(Raster& raster, const std::vector<Uint32>* unpacked = nullptr);
    void unpackFamily(const File& file);  // has the workers unpack the rest of the file's family
    static std::size_t held(const Raster& raster);  // bytes of memory
    Texture nearest(File& file, int width, std::uint64_t frame);
    Texture bitmap(File& file, std::uint64_t frame);
    static int coverWidth(const File& f, int width, int height);
    static int coverHeight(const File& f, int width, int height);
    void drop(File& file, std::map<std::uint64_t, Raster>::iterator it);
    void keepWithinBudget(std::uint64_t frame);
    void report(const std::string& name, const std::string& path, const std::string& why);

    SDL_Renderer* renderer_;
    const SpriteLibrary* library_;
    std::unordered_map<std::string, File> files_;  // by path
    std::unordered_set<std::string> reported_;     // sprite names already logged
    int maxTextureSize_ = 4096;
    bool software_ = false;  // textures are memory the program may read
    bool everySize_ = false;
    std::size_t bytes_ = 0;
    std::size_t budget_ = kBudgetScreens * 480 * 800 * 4;
    std::uint64_t rasterised_ = 0;
    std::uint64_t handedBack_ = 0;
    std::uint64_t frame_ = 0;  // the frame last asked about

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Job> queue_;
    std::vector<Job> finished_;
    int busy_ = 0;
    int urgent_ = 0;  // urgent jobs queued or being made
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace engine::backends::sdl
