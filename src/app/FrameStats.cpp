/*
 * Collects one record per frame and turns the records into text, either a full report or a short
 * live panel. Times are kept in seconds and become milliseconds only when printed. Each record
 * refers to its scene by an index into a shared list of names, which only grows, so dropping old
 * frames leaves the remaining indices valid.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace app {

namespace {

// Must follow the order of the Part enum, since the index is the part's number. A part added there
// without a name here would leave a null pointer that the report then prints.
const char* const kPartNames[FrameStats::kParts] = {"update", "routines", "animation", "load", "draw", "present"};

// Nearest-rank percentile of an unsorted list (p in 0..100).
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    // Adding 0.999999 before the cut rounds up: 240 values at p = 99 give 237.6 + 0.999999, so
    // rank 238, while 100 values at p = 50 stay at rank 50. The clamp lifts rank 0, which p = 0
    // gives, to 1.
    std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(rank - 1), values.end());
    return values[rank - 1];
}

std::string ms(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", seconds * 1000.0);
    return text;
}

}  // namespace

double FrameStats::Frame::work() const { return std::accumulate(std::begin(parts), std::end(parts), 0.0); }

void FrameStats::add(const Frame& frame, const std::string& scene) {
    Frame f = frame;
    auto it = std::find(scenes_.begin(), scenes_.end(), scene);
    // For a scene not seen before, the search ends at the list's size, which is exactly the index
    // the name gets when it is appended next.
    f.scene = static_cast<std::uint32_t>(it - scenes_.begin());
    if (it == scenes_.end()) scenes_.push_back(scene);
    // Dropping 120 frames at once keeps the erase rare. Between 120 and 240 frames then remain,
    // more than the 60 that live() looks at.
    if (!keepAll_ && frames_.size() >= 240) frames_.erase(frames_.begin(), frames_.begin() + 120);
    frames_.push_back(f);
}

std::string FrameStats::summary() const {
    std::string out;
    std::size_t shown = 0;
    for (const Frame& f : frames_) shown += f.presented;
    out += "frames: " + std::to_string(frames_.size()) + " stepped, " + std::to_string(shown) + " shown\n";
    // The rows below take the maximum of the list, which must not be empty.
    if (frames_.empty()) return out;
    out += "frame work (ms)    median       p99       max\n";
    // Prints one line of the table for whatever figure `value` reads from a frame, so the parts
    // and their sum share the same code.
    auto row = [&](const char* name, auto value) {
        std::vector<double> v;
        v.reserve(frames_.size());
        for (const Frame& f : frames_) v.push_back(value(f));
        char line[96];
        std::snprintf(line, sizeof line, "  %-12s %10s %9s %9s\n", name, ms(percentile(v, 50)).c_str(),
                      ms(percentile(v, 99)).c_str(), ms(*std::max_element(v.begin(), v.end())).c_str());
        out += line;
    };
    for (int p = 0; p < kParts; ++p) row(kPartNames[p], [p](const Frame& f) { return f.parts[p]; });
    row("all", [](const Frame& f) { return f.work(); });

    std::vector<const Frame*> slowest;
    // Pointers spare copying the frames, and stay valid because nothing is added to the list in
    // here.
    for (const Frame& f : frames_) slowest.push_back(&f);
    std::size_t n = std::min<std::size_t>(5, slowest.size());
    // Only the first n places are put in order, slowest first; with fewer than five frames n is
    // their number.
    std::partial_sort(slowest.begin(), slowest.begin() + static_cast<std::ptrdiff_t>(n), slowest.end(),
                      [](const Frame* a, const Frame* b) { return a->work() > b->work(); });
    out += "slowest frames:\n";
    for (std::size_t i = 0; i < n; ++i) {
        const Frame& f = *slowest[i];
        std::string line = "  frame " + std::to_string(f.number) + ": " + ms(f.work()) + " ms in " +
                           scenes_[f.scene] + ", " + std::to_string(f.objects) + " objects (";
        bool first = true;
        for (int p = 0; p < kParts; ++p) {
            // Parts under 0.05 ms are left out to keep the line short, so the listed parts may add
            // up to slightly less than the total.
            if (f.parts[p] < 0.00005) continue;
            line += std::string(first ? "" : ", ") + kPartNames[p] + " " + ms(f.parts[p]);
            first = false;
        }
        out += line + ")\n";
    }
    return out;
}

std::string FrameStats::live(double framesPerSecond, std::size_t textureBytes, const std::string& drawing) const {
    // The last second of frames (at most 60).
    std::size_t from = frames_.size() > 60 ? frames_.size() - 60 : 0;
    std::vector<double> work;
    std::size_t shown = 0;
    double parts[kParts] = {};
    for (std::size_t i = from; i < frames_.size(); ++i) {
        work.push_back(frames_[i].work());
        shown += frames_[i].presented;
        for (int p = 0; p < kParts; ++p) parts[p] += frames_[i].parts[p];
    }
    // With no frames yet, dividing by 1 shows averages of zero instead of NaN.
    const double n = work.empty() ? 1.0 : static_cast<double>(work.size());
    char text[320];
    // A long `drawing` text is cut off at the buffer's end rather than overrunning it. Load time
    // counts in the work figures but has no average of its own here.
    std::snprintf(text, sizeof text,
                  "%.0f fps (%zu of %zu shown), %s\n"
                  "work ms: median %s  p99 %s  max %s\n"
                  "avg ms: upd %s rout %s anim %s draw %s pres %s\n"
                  "%u objects, rasters %.1f MB",
                  framesPerSecond, shown, work.size(), drawing.c_str(), ms(percentile(work, 50)).c_str(),
                  ms(percentile(work, 99)).c_str(),
                  ms(work.empty() ? 0 : *std::max_element(work.begin(), work.end())).c_str(),
                  ms(parts[Update] / n).c_str(), ms(parts[Routines] / n).c_str(), ms(parts[Animation] / n).c_str(),
                  ms(parts[Draw] / n).c_str(), ms(parts[Present] / n).c_str(),
                  frames_.empty() ? 0u : frames_.back().objects, static_cast<double>(textureBytes) / (1 << 20));
    return text;
}

}  // namespace app
