/*
 * Turns a running session into recording text, once straight into a file and once into a bounded
 * ring that can be written out later. Each frame, beforeStep() stores the input and writes what
 * changed since the last one, and afterStep() adds a fingerprint at intervals. The settings and
 * download wrappers report what the game receives through noteSetting() and noteFetched(); they
 * hold a reference to the recorder, so it must outlive them. ringText() rebuilds the same kinds of
 * lines from the stored frames.
 */
#include "Recorder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "Api.h"
#include "InputVerbs.h"
#include "StateDump.h"

namespace engine {

namespace {

enum : std::uint8_t { kPressed = 1, kReleased = 2, kHeld = 4, kBack = 8, kFocusLost = 16 };

std::string hex(std::uint64_t v) {
    // Sixteen digits and the closing null. Zeros pad the front, so 255 becomes 00000000000000ff.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

std::string checkLine(std::uint64_t frame, std::uint64_t hash) {
    return std::to_string(frame) + " check " + hex(hash) + "\n";
}

}  // namespace

// Passes everything through; the first read of each key tells the recorder what the session found.
class Recorder::WatchedSettings : public SettingsStore {
public:
    WatchedSettings(std::unique_ptr<SettingsStore> inner, Recorder& recorder)
        : inner_(std::move(inner)), recorder_(recorder) {}

    std::optional<std::string> getString(const std::string& key) override {
        firstRead(key);
        return inner_->getString(key);
    }
    std::optional<int> getInt(const std::string& key) override {
        firstRead(key);
        return inner_->getInt(key);
    }
    // A key written before it is read needs no setting line: the replayed game writes the value
    // itself, so the key is marked as seen here.
    void setString(const std::string& key, const std::string& value) override {
        seen_.insert(key);
        inner_->setString(key, value);
    }
    void setInt(const std::string& key, int value) override {
        seen_.insert(key);
        inner_->setInt(key, value);
    }
    void remove(const std::string& key) override {
        seen_.insert(key);
        inner_->remove(key);
    }
    std::optional<std::string> getRaw(const std::string& key) override {
        firstRead(key);
        return inner_->getRaw(key);
    }
    // The change's reads and writes come back through this store, so they are watched too.
    void atomically(const std::function<void()>& change) override { inner_->atomically(change); }

private:
    // Notes a key's value at its first read, before the caller gets it. It asks inner_ directly,
    // so this look is not watched; text is tried before a whole number, and a key with neither is
    // noted as null.
    void firstRead(const std::string& key) {
        if (!seen_.insert(key).second) return;
        nlohmann::json value = nullptr;
        if (auto s = inner_->getString(key)) value = *s;
        else if (auto i = inner_->getInt(key)) value = *i;
        recorder_.noteSetting(key, value);
    }

    std::unique_ptr<SettingsStore> inner_;
    Recorder& recorder_;
    std::set<std::string> seen_;
};

// Passes requests through; what finishes is noted, in the frame the game gets it.
class Recorder::WatchedDownloads : public Downloader {
public:
    WatchedDownloads(std::unique_ptr<Downloader> inner, Recorder& recorder)
        : inner_(std::move(inner)), recorder_(recorder) {}

    void start(std::uint64_t id, const std::string& url, Kind kind) override {
        // Without a downloader the failure waits here for the next finished(), so it reaches the
        // game and the recording like any other answer.
        if (inner_) inner_->start(id, url, kind);
        else unavailable_.push_back({id, "downloads are not available here", {}, {}});
    }
    void cancel(std::uint64_t id) override {
        if (inner_) inner_->cancel(id);
    }
    std::vector<Result> finished() override {
        std::vector<Result> out = std::move(unavailable_);
        unavailable_.clear();
        if (inner_)
            for (auto& r : inner_->finished()) out.push_back(std::move(r));
        const std::uint64_t frame = Engine::hasCurrent() ? Engine::current().frame() : 0;
        for (auto& r : out) recorder_.noteFetched(frame, r);
        return out;
    }

private:
    std::unique_ptr<Downloader> inner_;
    Recorder& recorder_;
    std::vector<Result> unavailable_;
};

// A ring of 0 frames is raised to 1, so beforeStep() leaves at least the latest frame in it.
Recorder::Recorder(Start start, std::size_t ringFrames)
    : start_(std::move(start)), capacity_(std::max<std::size_t>(1, ringFrames)) {
    // The output's size at the start is in the header; a frame line says when it changes.
    beforeRing_.outputWidth = last_.outputWidth = start_.screenWidth;
    beforeRing_.outputHeight = last_.outputHeight = start_.screenHeight;
}

Recorder::~Recorder() {
    if (file_) std::fclose(file_);
}

// Call it before the game reads settings: write() drops text while no file is open. The 1 given to
// headerText() leaves out the cut line.
bool Recorder::streamTo(const std::string& path, std::string& error) {
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) {
        error = path + ": cannot write the recording (" + std::strerror(errno) + ")";
        return false;
    }
    path_ = path;
    write(headerText(1));
    return true;
}

std::unique_ptr<SettingsStore> Recorder::watchSettings(std::unique_ptr<SettingsStore> inner) {
    if (!inner) inner = std::make_unique<MemorySettings>();
    return std::make_unique<WatchedSettings>(std::move(inner), *this);
}

std::unique_ptr<Downloader> Recorder::watchDownloads(std::unique_ptr<Downloader> inner) {
    return std::make_unique<WatchedDownloads>(std::move(inner), *this);
}

void Recorder::noteFetched(std::uint64_t frame, const Downloader::Result& result) {
    std::string line = Recording::fetchedLine(frame, result);
    write(line);
    fetched_.emplace_back(frame, std::move(line));
}

// A missing value is the bare word none, while text is dumped with its quotes, so a setting that
// holds the text "none" stays distinct.
std::string Recorder::settingLine(const std::string& key, const nlohmann::json& value) {
    return "setting " + key + " " + (value.is_null() ? std::string("none") : value.dump()) + "\n";
}

void Recorder::noteSetting(const std::string& key, const nlohmann::json& value) {
    settings_.emplace_back(key, value);
    write(settingLine(key, value));
}

// Does nothing without a file or with empty text, as for a frame in which nothing changed. After a
// failure file_ is null, so the error is reported once and the ring goes on alone.
void Recorder::write(const std::string& text) {
    if (!file_ || text.empty()) return;
    // Flushed at once: a crash keeps everything up to the frame it happened in.
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size() || std::fflush(file_) != 0) {
        Log::Error(path_ + ": cannot write the recording any more (" + std::strerror(errno) + "); it stops here");
        std::fclose(file_);
        file_ = nullptr;
    }
}

std::string Recorder::headerText(std::uint64_t firstFrame) const {
    std::string out = "lodestar-recording " + std::to_string(Recording::kFormat) + "\n";
    out += "version " + start_.version + "\n";
    out += "seed " + std::to_string(start_.seed) + "\n";
    out += "screen " + std::to_string(start_.screenWidth) + " " + std::to_string(start_.screenHeight) + "\n";
    for (auto& o : start_.options) out += "option " + o.name + (o.value.is_null() ? "" : " " + o.value.dump()) + "\n";
    if (firstFrame > 1) out += "cut " + std::to_string(firstFrame) + "\n";
    return out;
}

Recorder::Frame Recorder::pack(float dt, const InputState& in) {
    // Each flag has its own bit: pressed and held together give 1 + 4 = 5. Key and button bits
    // must lie in the low eight, as one byte is kept of each.
    std::uint8_t flags = (in.pressed ? kPressed : 0) | (in.released ? kReleased : 0) | (in.held ? kHeld : 0) |
                         (in.back ? kBack : 0) | (in.focusLost ? kFocusLost : 0);
    return {dt, in.pointer.x, in.pointer.y, flags, static_cast<std::uint8_t>(in.keys),
            static_cast<std::uint8_t>(in.buttons), in.outputWidth, in.outputHeight};
}

InputState Recorder::unpack(const Frame& f) {
    InputState in;
    in.pointer = {f.x, f.y, 0};
    in.pressed = f.flags & kPressed;
    in.released = f.flags & kReleased;
    in.held = f.flags & kHeld;
    in.back = f.flags & kBack;
    in.focusLost = f.flags & kFocusLost;
    in.keys = f.keys;
    in.buttons = f.buttons;
    in.outputWidth = f.outputWidth;
    in.outputHeight = f.outputHeight;
    return in;
}

std::string Recorder::eventLines(std::uint64_t frame, const InputState& before, const InputState& now) {
    const std::string at = std::to_string(frame) + " ";
    const std::string where = " " + Recording::number(now.pointer.x) + " " + Recording::number(now.pointer.y) + "\n";
    std::string out;
    if (now.outputWidth > 0 && now.outputHeight > 0 &&
        (now.outputWidth != before.outputWidth || now.outputHeight != before.outputHeight))
        out = at + "screen " + std::to_string(now.outputWidth) + " " + std::to_string(now.outputHeight) + "\n";
    // The step sees only the last pointer position and the flags, so that is all there is to keep;
    // a release and a press in one frame come in the order that leaves `held` as it is.
    if (now.pressed && now.released) {
        // A tap that begins and ends in the frame leaves `held` false and is written press,
        // release; a pointer lifted and set down again leaves it true and is written release,
        // press.
        out += now.held ? at + "release" + where + at + "press" + where : at + "press" + where + at + "release" + where;
    } else if (now.pressed) {
        out += at + "press" + where;
    } else if (now.released) {
        out += at + "release" + where;
    } else if (now.pointer.x != before.pointer.x || now.pointer.y != before.pointer.y) {
        out += at + "move" + where;
    }
    if (now.back) out += at + "back\n";
    if (now.focusLost) out += at + "focus-lost\n";
    out += InputVerbs::pressLines(at, now.keys, now.buttons);
    return out;
}

void Recorder::beforeStep(std::uint64_t frame, float dt, const InputState& input) {
    std::string text;
    // lastFrame_ is 0 until the first call, which therefore writes its dt whatever last_ holds.
    if (lastFrame_ == 0 || dt != last_.dt) text = std::to_string(frame) + " dt " + Recording::number(dt) + "\n";
    text += eventLines(frame, unpack(last_), input);
    // Written before the step runs, so a crash inside it leaves its input in the file.
    write(text);

    last_ = pack(dt, input);
    lastFrame_ = frame;
    if (ring_.empty()) ringFirst_ = frame;
    ring_.push_back(last_);
    // The frame that drops out becomes the one the ring's first is compared with. With room for 3,
    // after frames 1 to 4 the ring holds 2 to 4, beforeRing_ is frame 1 and ringFirst_ is 2.
    // Frames must come without gaps, as ringText() numbers them by position.
    if (ring_.size() > capacity_) {
        beforeRing_ = ring_.front();
        ring_.pop_front();
        ++ringFirst_;
        while (!checks_.empty() && checks_.front().first < ringFirst_) checks_.pop_front();
        while (!fetched_.empty() && fetched_.front().first < ringFirst_) fetched_.pop_front();
    }
}

void Recorder::afterStep(Engine& engine) {
    if (engine.frame() == 0 || engine.frame() % kCheckEvery != 0) return;
    const std::uint64_t hash = stateHash(engine);
    checks_.emplace_back(engine.frame(), hash);
    write(checkLine(engine.frame(), hash));
}

void Recorder::finish(Engine& engine) {
    if (finished_) return;
    finished_ = true;
    // Ending at frame 95 adds a last fingerprint (95 % 30 = 5); at 90 afterStep() has already
    // written it.
    if (engine.frame() % kCheckEvery != 0) write(checkLine(engine.frame(), stateHash(engine)));
    write(std::to_string(engine.frame()) + " end\n");
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

std::string Recorder::ringText(Engine& engine) const {
    std::string out = headerText(ringFirst_);
    for (auto& [key, value] : settings_) out += settingLine(key, value);
    // The checks, the downloads and the ring run in frame order, so one pass with two iterators
    // merges them. Entries of a frame before the ring's first are stepped over.
    auto check = checks_.begin();
    auto fetched = fetched_.begin();
    Frame previous = beforeRing_;
    for (std::size_t i = 0; i < ring_.size(); ++i) {
        const std::uint64_t frame = ringFirst_ + i;
        const Frame& f = ring_[i];
        // The first frame gets its dt even when unchanged, since a cut recording has no earlier
        // line that sets it.
        if (i == 0 || f.dt != previous.dt) out += std::to_string(frame) + " dt " + Recording::number(f.dt) + "\n";
        out += eventLines(frame, unpack(previous), unpack(f));
        for (; fetched != fetched_.end() && fetched->first <= frame; ++fetched)
            if (fetched->first == frame) out += fetched->second;
        for (; check != checks_.end() && check->first <= frame; ++check)
            if (check->first == frame) out += checkLine(frame, check->second);
        previous = f;
    }
    const std::uint64_t last = ring_.empty() ? engine.frame() : ringFirst_ + ring_.size() - 1;
    // The engine can be hashed only as it stands now, so a closing fingerprint is added when the
    // ring's last frame is the one it has reached.
    if (last % kCheckEvery != 0 && last == engine.frame()) out += checkLine(last, stateHash(engine));
    out += std::to_string(last) + " end\n";
    return out;
}

bool Recorder::saveRing(Engine& engine, const std::string& path, std::string& error) const {
    const std::string text = ringText(engine);
    std::FILE* f = std::fopen(path.c_str(), "w");
    bool ok = f && std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // Closing writes out what is still buffered, so its failure counts as well; the file is closed
    // even after a short write.
    if (f && std::fclose(f) != 0) ok = false;
    if (!ok) error = path + ": cannot write the recording (" + std::strerror(errno) + ")";
    return ok;
}

}  // namespace engine
