#include "SpriteTextures.h"


#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "../SvgArt.h"
#include "ArtLibraries.h"
#include "../Letterbox.h"
#include "SdlTarget.h"
#include "engine/DataFile.h"

namespace engine::backends::sdl {
namespace {

// Raster keys: the kind in the top bits, then the turn (in steps), the width and the height.
constexpr std::uint64_t kCoveringKey = 1ull << 62;
constexpr std::uint64_t kTurnedKey = 1ull << 61;
// Turned rasters are made for every kTurnStep degrees; the error (at most half a step) does not show.
constexpr float kTurnStep = 2.0f;

bool isVectorFile(const std::string& path) {
    if (path.size() < 4) return false;
    std::string ext = path.substr(path.size() - 4);
    for (auto& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext == ".svg";
}

// The art's SVG text, or "" with `why` saying why there is none (the file is missing, empty, ...);
// no sprite's art comes near this size.
std::string readText(const std::string& path, std::string& why) {
    constexpr std::size_t kMaxArtBytes = std::size_t{8} << 20;
    std::optional<std::string> text = readDataFile(path, kMaxArtBytes, why);
    if (!text) why = why == "not found" ? "the file is missing" : "the file " + why;
    else if (text->empty()) why = "the file is empty";
    return text.value_or("");
}

std::uint64_t exactKey(int width, int height) {
    return static_cast<std::uint64_t>(width) << 16 | static_cast<std::uint64_t>(height);
}

// The raster turned clockwise (on screen) about its centre, on a transparent square just large
// enough, filtered with premultiplied colours so that the edges stay clean. Pixels are ARGB8888.
SDL_Surface* turnedCopy(const SDL_Surface* source, float degrees) {
    const float a = degrees * 3.14159265f / 180.0f, c = std::cos(a), s = std::sin(a);
    const int w = source->w, h = source->h;
    const int tw = static_cast<int>(std::ceil(std::fabs(w * c) + std::fabs(h * s) - 0.01f));
    const int th = static_cast<int>(std::ceil(std::fabs(w * s) + std::fabs(h * c) - 0.01f));
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, tw, th, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!out) return nullptr;
    const auto* in = static_cast<const Uint32*>(source->pixels);
    const int inStride = source->pitch / 4;
    auto texel = [&](int x, int y, float* p) {  // premultiplied, transparent outside
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        Uint32 v = in[y * inStride + x];
        float alpha = static_cast<float>(v >> 24) / 255.0f;
        p[0] += alpha, p[1] += static_cast<float>(v >> 16 & 255) * alpha, p[2] += static_cast<float>(v >> 8 & 255) * alpha,
            p[3] += static_cast<float>(v & 255) * alpha;
    };
    for (int y = 0; y < th; ++y) {
        auto* row = static_cast<Uint32*>(out->pixels) + y * (out->pitch / 4);
        for (int x = 0; x < tw; ++x) {
            float dx = static_cast<float>(x) + 0.5f - static_cast<float>(tw) * 0.5f;
            float dy = static_cast<float>(y) + 0.5f - static_cast<float>(th) * 0.5f;
            float sx = c * dx + s * dy + static_cast<float>(w) * 0.5f - 0.5f;
            float sy = -s * dx + c * dy + static_cast<float>(h) * 0.5f - 0.5f;
            int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
            float sum[4] = {0, 0, 0, 0};
            float corners[4][4] = {};
            texel(x0, y0, corners[0]);
            texel(x0 + 1, y0, corners[1]);
            texel(x0, y0 + 1, corners[2]);
            texel(x0 + 1, y0 + 1, corners[3]);
            const float weight[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            for (int k = 0; k < 4; ++k)
                for (int i = 0; i < 4; ++i) sum[i] += corners[k][i] * weight[k];
            if (sum[0] <= 0.002f) {
                row[x] = 0;
                continue;
            }
            auto channel = [&](float v) { return static_cast<Uint32>(std::clamp(v / sum[0] + 0.5f, 0.0f, 255.0f)); };
            row[x] = static_cast<Uint32>(std::lround(std::min(sum[0], 1.0f) * 255.0f)) << 24 | channel(sum[1]) << 16 |
                     channel(sum[2]) << 8 | channel(sum[3]);
        }
    }
    return out;
}

// The number an attribute of the <svg> element starts with (units after it are ignored), or 0.
float svgAttribute(const std::string& tag, const char* name, int index = 0) {
    std::string key = std::string(" ") + name + "=\"";
    auto at = tag.find(key);
    if (at == std::string::npos) return 0;
    const char* p = tag.c_str() + at + key.size();
    float value = 0;
    for (int i = 0; i <= index; ++i) {
        while (*p == ' ' || *p == ',') ++p;
        char* end = nullptr;
        value = std::strtof(p, &end);
        if (end == p) return 0;
        p = end;
        if (i == index && *p == '%') return 0;  // a share of an unknown size says nothing
    }
    return value;
}

// Width over height of SVG art, from its size or else its view box, the way the rasteriser sees
// it: 0 when the text does not say.
float svgAspect(const std::string& source) {
    auto start = source.find("<svg");
    if (start == std::string::npos) return 0;
    auto end = source.find('>', start);
    if (end == std::string::npos) return 0;
    std::string tag = source.substr(start, end - start);
    for (char& c : tag)
        if (c == '\n' || c == '\t' || c == '\r') c = ' ';
    float w = svgAttribute(tag, "width"), h = svgAttribute(tag, "height");
    if (!(w > 0 && h > 0)) w = svgAttribute(tag, "viewBox", 2), h = svgAttribute(tag, "viewBox", 3);
    return w > 0 && h > 0 ? w / h : 0;
}

}  // namespace

SpriteTextures::SpriteTextures(SDL_Renderer* renderer, const SpriteLibrary* library)
    : renderer_(renderer), library_(library) {
    SDL_RendererInfo info;
    if (renderer_ && SDL_GetRendererInfo(renderer_, &info) == 0) {
        int limit = std::min(info.max_texture_width > 0 ? info.max_texture_width : 4096,
                             info.max_texture_height > 0 ? info.max_texture_height : 4096);
        maxTextureSize_ = std::min(limit, 4096);
        software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    }
}

SpriteTextures::~SpriteTextures() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
    for (Job& job : finished_) {
        if (job.result) SDL_FreeSurface(job.result);
        if (job.texture) SDL_DestroyTexture(job.texture);
    }
    finished_.clear();
    clear();
}

void SpriteTextures::clear() {
    finishAll();  // nothing made for the textures being cleared is taken in afterwards
    for (auto& [path, file] : files_) {
        for (auto& [key, raster] : file.rasters) SDL_DestroyTexture(raster.texture);
        file.rasters.clear();
        file.askedAt.clear();
    }
    bytes_ = 0;
}

std::size_t SpriteTextures::rasterCount() const {
    std::size_t n = 0;
    for (auto& [path, file] : files_) n += file.rasters.size();
    return n;
}

std::size_t SpriteTextures::held(const Raster& raster) {
    return (raster.packed ? raster.packed->bytes.size() : 0) +
           (raster.texture ? static_cast<std::size_t>(raster.width) * static_cast<std::size_t>(raster.height) * 4 : 0);
}

void SpriteTextures::drop(File& file, std::map<std::uint64_t, Raster>::iterator it) {
    if (it->second.texture) SDL_DestroyTexture(it->second.texture);
    bytes_ -= held(it->second);
    file.rasters.erase(it);
}

void SpriteTextures::evictUnusedSince(std::uint64_t frame) {
    for (auto& [path, file] : files_) {
        for (auto it = file.rasters.begin(); it != file.rasters.end();) {
            auto next = std::next(it);
            Raster& raster = it->second;
            if (raster.lastUsed < frame && !raster.kept) {
                drop(file, it);
            } else if (raster.lastUsed < frame && raster.packed && raster.texture) {
                // Made ahead and not drawn for a while: back to its packed pixels alone.
                bytes_ -= held(raster);
                SDL_DestroyTexture(raster.texture);
                raster.texture = nullptr;
                raster.pixels = nullptr;
                bytes_ += held(raster);
            }
            it = next;
        }
        std::erase_if(file.askedAt, [frame](auto& entry) { return entry.second.last < frame; });
    }
}

void SpriteTextures::keepWithinBudget(std::uint64_t frame) {
    // The rasters not drawn for longest go first; those of this frame and those made ahead always
    // stay.
    while (bytes_ > budget_) {
        File* oldestFile = nullptr;
        std::map<std::uint64_t, Raster>::iterator oldest;
        for (auto& [path, file] : files_)
            for (auto it = file.rasters.begin(); it != file.rasters.end(); ++it)
                if (it->second.lastUsed < frame && !it->second.kept &&
                    (!oldestFile || it->second.lastUsed < oldest->second.lastUsed)) {
                    oldestFile = &file;
                    oldest = it;
                }
        if (!oldestFile) return;
        drop(*oldestFile, oldest);
    }
}

void SpriteTextures::report(const std::string& name, const std::string& path, const std::string& why) {
    if (!reported_.insert(name).second) return;
    logError("sprite \"" + name + "\"" + (path.empty() ? "" : " (" + path + ")") + ": " + why +
             "; it is not drawn");
}

// ---------------------------------------------------------------- the workers
//
// What the workers hand back holds its pixels as ARGB8888, whatever its format says (the
// rasteriser's red-blue order is turned round in place).

SDL_Surface* SpriteTextures::make(const Job& job, std::string& why) {
    // An exact size is drawn straight at that size (a band of it: those rows), the art stretched
    // to fill it; a covering raster is given both sides, so that it fits inside the box whatever
    // proportions the art has.
    const int height = job.bandRows > 0 ? job.bandRows : job.height;
    const std::string source = readText(job.file->path, why);  // read again rather than kept, for every raster
    if (source.empty()) return nullptr;
    std::unique_ptr<SvgArt> art = SvgArt::read(source, why);
    if (!art) return nullptr;
    int w = job.width, h = height;
    const float scale = job.width > 0 ? 0.0f : art->fit(job.boxWidth, job.boxHeight, w, h);
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        why = std::string("cannot make a surface: ") + SDL_GetError();
        return nullptr;
    }
    auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
    if (job.width > 0) art->drawStretched(pixels, surface->pitch / 4, job.width, job.height, job.bandTop, h);
    else art->drawFitted(scale, pixels, surface->pitch / 4, w, h);
    if (job.turn != 0) {
        SDL_Surface* turned = turnedCopy(surface, job.turn);
        SDL_FreeSurface(surface);
        surface = turned;
    }
    return surface;
}

void SpriteTextures::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
        if (stopping_) return;
        Job job = queue_.front();
        queue_.pop_front();
        run(std::move(job), lock);
    }
}

void SpriteTextures::run(Job job, std::unique_lock<std::mutex>& lock) {
    ++busy_;
    lock.unlock();
    if (job.unpack) {
        job.unpacked.resize(static_cast<std::size_t>(job.unpack->width) * static_cast<std::size_t>(job.unpack->height));
        if (!job.unpack->unpack(job.unpacked.data(), job.unpack->width)) job.unpacked.clear();
        lock.lock();
        --busy_;
        finished_.push_back(std::move(job));
        done_.notify_all();
        return;
    }
    job.result = make(job, job.why);
    const bool whole = !job.bands || (finishBand(job), job.bandRows == 0);
    if (whole && job.result && job.kept) {
        // Made ahead, perhaps never to be drawn: packed here, and given a texture when first drawn.
        const auto* pixels = static_cast<const Uint32*>(job.result->pixels);
        const int pitch = job.result->pitch / 4;
        job.packed = std::make_shared<const PackedPixels>(PackedPixels::of(pixels, pitch, job.result->w, job.result->h));
        job.runs = PixelRuns::of(pixels, pitch, job.result->w, job.result->h);
        job.runs.runs.shrink_to_fit();  // kept as long as the packed pixels
        SDL_FreeSurface(job.result);
        job.result = nullptr;
    } else if (whole && job.result) {
        job.runs = PixelRuns::of(static_cast<const Uint32*>(job.result->pixels), job.result->pitch / 4,
                                 job.result->w, job.result->h);
    }
    if (whole && job.probe) {
        SDL_Surface* probe = makeProbe(*job.file);
        job.flat = isFlat(probe, job.color);
        if (probe) SDL_FreeSurface(probe);
    }
    lock.lock();
    --busy_;
    if (job.urgent) --urgent_;
    if (whole) finished_.push_back(job);
    done_.notify_all();
}

void SpriteTextures::finishBand(Job& job) {
    Bands& bands = *job.bands;
    SDL_Surface* band = job.result;
    job.result = nullptr;
    if (band && band->w == bands.target->w && band->h == job.bandRows)
        for (int y = 0; y < band->h; ++y)
            std::memcpy(static_cast<Uint8*>(bands.target->pixels) + static_cast<std::ptrdiff_t>(job.bandTop + y) * bands.target->pitch,
                        static_cast<const Uint8*>(band->pixels) + static_cast<std::ptrdiff_t>(y) * band->pitch,
                        static_cast<std::size_t>(band->w) * 4);
    else
        bands.failed = true;
    if (band) SDL_FreeSurface(band);
    if (bands.left.fetch_sub(1, std::memory_order_acq_rel) != 1) return;  // other bands are still being made
    // The last band hands the whole raster on, as if it had been made in one go.
    if (!bands.failed) std::swap(job.result, bands.target);
    std::swap(job.texture, bands.texture);
    job.bandRows = 0;
}

void SpriteTextures::enqueue(Job job) {
    if (job.unpack) {
        queue_.push_back(std::move(job));
        startWorkers();
        return;
    }
    if (!job.file->judged && !job.file->probing) job.probe = job.file->probing = true;
    // What a frame waits for goes first; a better size for a sprite already shown can wait. A large
    // exact raster is cut into bands of rows, made side by side.
    constexpr int kBandPixels = 96 * 1024, kBandRows = 64;
    const int count = job.width > 0 && job.turn == 0 && job.width * job.height >= kBandPixels
                          ? std::min(kMaxWorkers, job.height / kBandRows)
                          : 1;
    std::vector<Job> parts;
    if (count > 1) {
        auto bands = std::make_shared<Bands>();
        // A software renderer's texture is plain memory that stays where it is: the bands are made
        // straight into it, rather than into a raster of the same size copied into it afterwards.
        void* pixels = nullptr;
        int pitch = 0;
        if (software_ && (bands->texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                                             job.width, job.height))) {
            if (SDL_LockTexture(bands->texture, nullptr, &pixels, &pitch) == 0) {
                SDL_UnlockTexture(bands->texture);
                bands->target = SDL_CreateRGBSurfaceWithFormatFrom(pixels, job.width, job.height, 32, pitch,
                                                                   SDL_PIXELFORMAT_ARGB8888);
            }
            if (!bands->target) SDL_DestroyTexture(bands->texture), bands->texture = nullptr;
        } else if (!software_) {
            bands->target = SDL_CreateRGBSurfaceWithFormat(0, job.width, job.height, 32, SDL_PIXELFORMAT_ARGB8888);
        }
        if (bands->target) {
            bands->left = count;
            for (int i = 0; i < count; ++i) {
                Job part = job;
                part.bands = bands;
                part.bandTop = job.height * i / count;
                part.bandRows = job.height * (i + 1) / count - part.bandTop;
                parts.push_back(part);
            }
        }
    }
    if (parts.empty()) parts.push_back(job);
    if (job.urgent) {
        queue_.insert(queue_.begin(), parts.begin(), parts.end());
        urgent_ += static_cast<int>(parts.size());
    } else {
        queue_.insert(queue_.end(), parts.begin(), parts.end());
    }
    startWorkers();
}

SpriteTextures::Texture SpriteTextures::request(File& file, std::uint64_t key, int boxWidth, int boxHeight, int width,
                                                int height, std::uint64_t frame, float turn) {
    Texture t = nearest(file, width > 0 ? width : boxWidth, frame);
    t.pending = !t.texture;
    t.standIn = t.texture != nullptr;
    if (file.making.insert(key).second) {
        ++rasterised_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            enqueue({&file, key, std::clamp(boxWidth, 1, maxTextureSize_), std::clamp(boxHeight, 1, maxTextureSize_),
                     width, height, turn, t.pending, nullptr, {}, nullptr});
        }
        wake_.notify_one();
    }
    return t;
}

void SpriteTextures::take(Job& job) {
    File& file = *job.file;
    if (job.unpack) {
        // Unless the raster was unpacked here meanwhile, or is gone.
        auto it = file.rasters.find(job.key);
        if (it == file.rasters.end() || it->second.packed != job.unpack) return;
        it->second.unpacking = false;
        if (!it->second.texture && !job.unpacked.empty()) {
            unpack(it->second, &job.unpacked);
            it->second.lastUsed = frame_;  // freed again like one drawn now, if it is not drawn soon
        }
        return;
    }
    ++handedBack_;
    file.making.erase(job.key);
    if (job.probe) {
        file.probing = false;
        if (!file.judged) judge(file, job.flat, job.color);
    }
    if (job.texture && !job.result) SDL_DestroyTexture(job.texture);
    if (!job.result && !job.packed) {
        file.failed = true;  // what cannot be made is not tried again every frame
        report(file.name, file.path,
               "cannot make a " + std::to_string(job.boxWidth) + " x " + std::to_string(job.boxHeight) +
                   " px raster of it" + (job.why.empty() ? "" : " (" + job.why + ")"));
        return;
    }
    if (job.packed) keepPacked(file, job.key, std::move(job.packed), std::move(job.runs), frame_);
    else keep(file, job.key, job.result, frame_, std::move(job.runs), job.texture);
    if (auto it = file.rasters.find(job.key); it != file.rasters.end()) {
        // Flat art is drawn without its raster from now on: this one counts as long unused, so it is
        // the first to go.
        if (file.solid) it->second.lastUsed = 0;
        else it->second.kept = job.kept;
    }
    job.result = nullptr;
}

void SpriteTextures::setScreen(int width, int height) {
    budget_ = kBudgetScreens * static_cast<std::size_t>(std::max(width, 1)) * static_cast<std::size_t>(std::max(height, 1)) * 4;
}

SDL_Surface* SpriteTextures::makeProbe(File& file) {
    constexpr int kProbe = 16;
    std::string ignored;  // told when the raster itself cannot be made
    return make({&file, 0, kProbe, kProbe, kProbe, kProbe, 0, false, nullptr, {}, nullptr}, ignored);
}

bool SpriteTextures::isFlat(const SDL_Surface* raster, SDL_Color& color) {
    // Art that is one flat colour all over is drawn as a filled rectangle.
    if (!raster || raster->w < 4 || raster->h < 4) return false;
    const auto* pixels = static_cast<const Uint32*>(raster->pixels);
    const int stride = raster->pitch / 4;
    for (int y = 0; y < raster->h; ++y)
        for (int x = 0; x < raster->w; ++x)
            if (pixels[y * stride + x] != pixels[0]) return false;
    const Uint32 p = pixels[0];
    color = {static_cast<Uint8>(p >> 16), static_cast<Uint8>(p >> 8), static_cast<Uint8>(p), static_cast<Uint8>(p >> 24)};
    return true;
}

void SpriteTextures::judge(File& file, bool flat, SDL_Color color) {
    file.judged = true;
    file.solid = flat;
    if (flat) file.color = color;
}

bool SpriteTextures::solidNow(const std::string& name, SDL_Color& color) {
    File* f = file(name);
    if (!f || !f->vector) return false;
    if (!f->judged) {
        SDL_Surface* probe = makeProbe(*f);
        SDL_Color c{};
        const bool flat = isFlat(probe, c);
        if (probe) SDL_FreeSurface(probe);
        judge(*f, flat, c);
    }
    return solid(name, color);
}

bool SpriteTextures::solid(const std::string& name, SDL_Color& color) const {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info) return false;
    auto it = files_.find(info->file);
    if (it == files_.end() || !it->second.solid) return false;
    color = it->second.color;
    return true;
}

void SpriteTextures::prewarm(float unitPixels) {
    constexpr int kSmall = 224 * 224;  // large art (backgrounds, panels) is made when it is needed
    for (const auto& [name, info] : library_->all()) {
        int width = std::max(1, static_cast<int>(std::lround(info.size.x * unitPixels)));
        int height = std::max(1, static_cast<int>(std::lround(info.size.y * unitPixels)));
        if (width * height > kSmall || !isVectorFile(info.file)) continue;
        File* f = file(name);
        if (!f || !f->rasters.empty() || !f->making.empty()) continue;
        const std::uint64_t key = exactKey(std::min(width, maxTextureSize_), std::min(height, maxTextureSize_));
        f->making.insert(key);
        ++rasterised_;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            enqueue({f, key, width, height, width, height, 0.0f, false, nullptr, {}, nullptr, 0, 0, true});
        }
        wake_.notify_one();
    }
}

void SpriteTextures::startWorkers() {
    if (!workers_.empty()) return;
    unsigned cores = std::thread::hardware_concurrency();
    int count = std::clamp(static_cast<int>(cores) - 1, 1, kMaxWorkers);
    for (int i = 0; i < count; ++i) workers_.emplace_back([this] { work(); });
}

void SpriteTextures::pickUp() {
    std::vector<Job> jobs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs.swap(finished_);
    }
    for (Job& job : jobs) take(job);
}

void SpriteTextures::finish() {
    {
        // The frame waits anyway: this thread makes what is still queued for it beside the workers.
        std::unique_lock<std::mutex> lock(mutex_);
        while (urgent_ > 0) {
            if (!queue_.empty() && queue_.front().urgent) {
                Job job = queue_.front();
                queue_.pop_front();
                run(std::move(job), lock);
            } else {
                done_.wait(lock);
            }
        }
    }
    pickUp();
}

void SpriteTextures::finishAll() {
    {
        std::unique_lock<std::mutex> lock(mutex_);
        done_.wait(lock, [this] { return queue_.empty() && busy_ == 0; });
    }
    pickUp();
}

// ---------------------------------------------------------------- textures

SpriteTextures::Texture SpriteTextures::use(File& file, Raster& raster, std::uint64_t frame) {
    if (!raster.texture && raster.packed) {
        unpack(raster);
        if (!raster.drawn) unpackFamily(file);  // drawn for the first time, not again after a while
    }
    raster.drawn = true;
    raster.lastUsed = frame;
    Texture t{raster.texture, raster.serial, raster.width, raster.height};
    t.pixels = raster.pixels;
    t.pitch = raster.pitch;
    if (raster.pixels && !raster.runs.empty()) t.runs = &raster.runs;
    return t;
}

SpriteTextures::Texture SpriteTextures::keep(File& file, std::uint64_t key, SDL_Surface* surface,
                                             std::uint64_t frame, PixelRuns runs, SDL_Texture* made) {
    // The pixels are ARGB8888 (see make): copied into the texture as they are.
    const int width = surface->w, height = surface->h;
    if (software_ && runs.empty())
        runs = PixelRuns::of(static_cast<const Uint32*>(surface->pixels), surface->pitch / 4, width, height);
    // A software renderer's streaming texture is plain memory that stays where it is: the
    // renderer may copy its pixels by hand, faster than SDL's general blitter.
    SDL_Texture* texture = made ? made
                                : SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                    software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                                    width, height);
    if (texture && !made && SDL_UpdateTexture(texture, nullptr, surface->pixels, surface->pitch) != 0) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    SDL_FreeSurface(surface);
    if (!texture) return {};
    void* pixels = nullptr;
    int pitch = 0;
    if (software_ && SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) SDL_UnlockTexture(texture);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    if (auto old = file.rasters.find(key); old != file.rasters.end()) drop(file, old);
    Raster& raster = file.rasters[key];
    raster.texture = texture;
    raster.serial = nextTextureSerial();
    raster.width = width;
    raster.height = height;
    raster.pixels = static_cast<const Uint32*>(pixels);
    raster.pitch = pitch / 4;
    raster.runs = std::move(runs);
    bytes_ += static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    Texture t = use(file, raster, frame);
    keepWithinBudget(frame);
    return t;
}

void SpriteTextures::keepPacked(File& file, std::uint64_t key, std::shared_ptr<const PackedPixels> packed,
                                PixelRuns runs, std::uint64_t frame) {
    if (auto old = file.rasters.find(key); old != file.rasters.end()) drop(file, old);
    Raster& raster = file.rasters[key];
    raster.width = packed->width;
    raster.height = packed->height;
    raster.packed = std::move(packed);
    if (software_) raster.runs = std::move(runs);
    raster.lastUsed = frame;
    bytes_ += held(raster);
    keepWithinBudget(frame);
}

void SpriteTextures::unpack(Raster& raster, const std::vector<Uint32>* unpacked) {
    // Into the texture's own memory where the program may write it (software), else through a
    // buffer of the raster's size.
    const int width = raster.width, height = raster.height;
    SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                             software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC,
                                             width, height);
    void* pixels = nullptr;
    int pitch = 0;
    bool made = false;
    if (texture && software_) {
        if (SDL_LockTexture(texture, nullptr, &pixels, &pitch) == 0) {
            if (unpacked) {
                for (int y = 0; y < height; ++y)
                    std::memcpy(static_cast<Uint8*>(pixels) + static_cast<std::ptrdiff_t>(y) * pitch,
                                unpacked->data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width),
                                static_cast<std::size_t>(width) * 4);
                made = true;
            } else {
                made = raster.packed->unpack(static_cast<Uint32*>(pixels), pitch / 4);
            }
            SDL_UnlockTexture(texture);
        }
    } else if (texture) {
        std::vector<Uint32> buffer;
        if (!unpacked) {
            buffer.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
            if (raster.packed->unpack(buffer.data(), width)) unpacked = &buffer;
        }
        made = unpacked && SDL_UpdateTexture(texture, nullptr, unpacked->data(), width * 4) == 0;
    }
    if (!made) {
        if (texture) SDL_DestroyTexture(texture);
        logError("a raster made ahead could not be given a texture: " + std::string(SDL_GetError()));
        bytes_ -= held(raster);
        raster.packed.reset();  // nothing is drawn from it, and it is not tried again
        return;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    bytes_ -= held(raster);
    raster.texture = texture;
    raster.serial = nextTextureSerial();
    if (software_) {
        raster.pixels = static_cast<const Uint32*>(pixels);
        raster.pitch = pitch / 4;
    }
    bytes_ += held(raster);
}

void SpriteTextures::unpackFamily(const File& file) {
    if (file.family.empty()) return;
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto& [path, other] : files_) {
            if (&other == &file || other.family != file.family) continue;
            for (auto& [key, raster] : other.rasters) {
                if (!raster.packed || raster.texture || raster.unpacking) continue;
                raster.unpacking = true;
                Job job{};
                job.file = &other;
                job.key = key;
                job.unpack = raster.packed;
                enqueue(std::move(job));
                queued = true;
            }
        }
    }
    if (queued) wake_.notify_all();
}

SpriteTextures::File* SpriteTextures::file(const std::string& name) {
    const SpriteInfo* info = library_ ? library_->find(name) : nullptr;
    if (!info) {
        report(name, "", "not in the sprite library");
        return nullptr;
    }
    File& file = files_[info->file];
    if (file.failed) {
        report(name, info->file, "its file could not be drawn");
        return nullptr;
    }
    if (!file.loaded) {
        file.loaded = true;
        file.name = name;
        file.path = info->file;
        file.vector = isVectorFile(info->file);
        std::size_t stem = name.find_last_not_of("0123456789");
        if (stem != std::string::npos && stem + 1 < name.size()) file.family = name.substr(0, stem + 1);
        if (file.vector) {
            std::string why;
            const std::string source = readText(info->file, why);
            // Later rasters are made to cover a sprite stretched in either direction.
            file.aspect = svgAspect(source);
            if (!(file.aspect > 0)) {
                file.failed = true;
                report(name, info->file, source.empty() ? why : "not SVG art with a size");
                return nullptr;
            }
        }
    }
    return &file;
}

SpriteTextures::Texture SpriteTextures::bitmap(File& file, std::uint64_t frame) {
    if (auto it = file.rasters.find(0); it != file.rasters.end()) return use(file, it->second, frame);
    // Pixels made at run time (a downloaded icon) are drawn from memory while their owner keeps them.
    const SpriteInfo* info = library_->find(file.name);
    const bool fromPixels = info && info->fromPixels;
    std::shared_ptr<const Image> pixels = fromPixels ? info->image.lock() : nullptr;
    SDL_Surface* surface =
        !fromPixels ? (img().Load ? img().Load(file.path.c_str()) : nullptr)
        : pixels    ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(pixels->rgba.data()), pixels->width,
                                                         pixels->height, 32, pixels->width * 4, SDL_PIXELFORMAT_RGBA32)
                    : nullptr;
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        SDL_Surface* converted = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
        SDL_FreeSurface(surface);
        surface = converted;
    }
    Texture t = surface ? keep(file, 0, surface, frame) : Texture{};
    if (!t.texture) {
        file.failed = true;
        report(file.name, file.path, std::string("cannot load the image: ") + SDL_GetError());
    }
    return t;
}

SpriteTextures::Texture SpriteTextures::nearest(File& file, int width, std::uint64_t frame) {
    // The smallest raster at least as wide, or else the widest.
    Raster* best = nullptr;
    for (auto& [key, raster] : file.rasters) {
        if (key & kTurnedKey) continue;
        bool wideEnough = raster.width >= width;
        if (!best || (wideEnough && (best->width < width || raster.width < best->width)) ||
            (!wideEnough && best->width < width && raster.width > best->width))
            best = &raster;
    }
    Texture t = best ? use(file, *best, frame) : Texture{};
    t.solid = file.solid;
    t.color = file.color;
    return t;
}

SDL_Texture* SpriteTextures::get(const std::string& name, float width, float height, std::uint64_t frame) {
    Texture t = covering(name, width, height, frame);
    if (t.pending || t.standIn) {
        finishAll();
        t = covering(name, width, height, frame);
    }
    return t.texture;
}

SpriteTextures::Texture SpriteTextures::covering(const std::string& name, float width, float height,
                                                 std::uint64_t frame) {
    frame_ = frame;
    File* f = file(name);
    if (!f) return {};
    if (!f->vector) return bitmap(*f, frame);

    // Rasters are made by width, wide enough to cover the drawn size in both directions.
    int rasterWidth = rasterBucket(std::max(width, height * f->aspect));
    rasterWidth = std::clamp(rasterWidth, 1, maxTextureSize_);
    const std::uint64_t key = kCoveringKey | static_cast<std::uint32_t>(rasterWidth);
    if (auto it = f->rasters.find(key); it != f->rasters.end()) {
        Texture t = use(*f, it->second, frame);
        t.solid = f->solid;
        t.color = f->color;
        return t;
    }
    int rasterHeight = static_cast<int>(std::ceil(static_cast<float>(rasterWidth) / f->aspect));
    return request(*f, key, rasterWidth, rasterHeight, 0, 0, frame);
}

// The box that the art, keeping its proportions, fills to cover width x height.
int SpriteTextures::coverWidth(const File& f, int width, int height) {
    return std::max(width, static_cast<int>(std::ceil(static_cast<float>(height) * f.aspect)));
}
int SpriteTextures::coverHeight(const File& f, int width, int height) {
    return std::max(height, static_cast<int>(std::ceil(static_cast<float>(width) / f.aspect)));
}

SpriteTextures::Texture SpriteTextures::exact(const std::string& name, int width, int height, std::uint64_t frame) {
    frame_ = frame;
    File* f = file(name);
    if (!f) return {};
    if (!f->vector) return bitmap(*f, frame);
    width = std::clamp(width, 1, maxTextureSize_);
    height = std::clamp(height, 1, maxTextureSize_);
    const std::uint64_t key = exactKey(width, height);
    if (auto it = f->rasters.find(key); it != f->rasters.end()) {
        Texture t = use(*f, it->second, frame);
        t.solid = f->solid;
        t.color = f->color;
        return t;
    }

    // A size asked for in a few frames running is there to stay; one that changes sooner is drawn
    // from the nearest raster there is.
    File::Asked& asked = f->askedAt[key];
    if (asked.last == 0 || asked.last + 1 < frame) asked.first = frame;
    asked.last = frame;
    const bool steady = everySize_ || frame >= asked.first + (kSteadyFrames - 1);
    if (!steady && !f->rasters.empty()) {
        Texture t = nearest(*f, width, frame);
        t.standIn = true;
        return t;
    }

    // Rasterised to cover the size with the art's proportions, then stretched to it exactly.
    return request(*f, key, coverWidth(*f, width, height), coverHeight(*f, width, height), width, height, frame);
}

SpriteTextures::Texture SpriteTextures::turned(const std::string& name, int width, int height, float degrees,
                                               std::uint64_t frame) {
    File* f = file(name);
    if (!f || !f->vector) return {};
    width = std::clamp(width, 1, maxTextureSize_);
    height = std::clamp(height, 1, maxTextureSize_);
    // Only sizes that stay get turned copies: a sprite that grows as it turns is drawn turned by SDL.
    if (!f->rasters.count(exactKey(width, height))) return {};
    float turn = std::remainder(degrees, 360.0f);
    auto step = static_cast<std::int64_t>(std::lround(turn / kTurnStep));
    if (step == 0) return {};
    const std::uint64_t key = kTurnedKey | static_cast<std::uint64_t>(step + 1000) << 32 | exactKey(width, height);
    if (auto it = f->rasters.find(key); it != f->rasters.end()) return use(*f, it->second, frame);
    request(*f, key, coverWidth(*f, width, height), coverHeight(*f, width, height), width, height, frame,
            static_cast<float>(step) * kTurnStep);
    return {};  // drawn turned by SDL until the copy is made
}

}  // namespace engine::backends::sdl
