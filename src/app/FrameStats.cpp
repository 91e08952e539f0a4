/*
 * Collects the work times of stepped frames and turns them into text. The add() method files each
 * frame three ways: into a short queue of recent frames, into one histogram per part plus one for
 * the whole work, and into a small sorted list of the slowest. The live corner reads the queue and
 * the end summary reads the rest, so a run that does not keep everything fills the queue and the
 * counts alone. Times are held in seconds and become milliseconds when printed.
 */
#include "app/FrameStats.h"

#include <algorithm>
#include <cstdio>
#include <numeric>

namespace app {

namespace {

const char* const kPartNames[FrameStats::kParts] = {"update", "routines", "animation", "load", "draw", "present"};

// Nearest-rank percentile of an unsorted list (p in 0..100).
double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    // Adding just under one rounds up without lifting an exact rank: of 60 values, p 50 gives
    // 30.999999, so the 30th smallest, and p 99 gives 60.399999, so the 60th. The clamp keeps p 0
    // at the first value.
    std::size_t rank = static_cast<std::size_t>(p / 100.0 * static_cast<double>(values.size()) + 0.999999);
    rank = std::clamp<std::size_t>(rank, 1, values.size());
    // Only the wanted rank has to land in its place, so no full sort is needed. The list is a
    // copy, and the caller's order stays as it was.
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
    // For a new scene the distance to the end is the index it gets from the push_back below. It
    // has to be taken first, since growing the vector invalidates the iterator.
    f.scene = static_cast<std::uint32_t>(it - scenes_.begin());
    if (it == scenes_.end()) scenes_.push_back(scene);
    ++count_;
    shown_ += f.presented;
    recent_.push_back(f);
    if (recent_.size() > kRecent) recent_.pop_front();
    if (!keepAll_) return;
    for (int p = 0; p < kParts; ++p) times_[p].add(f.parts[p]);
    times_[kParts].add(f.work());
    // The five slowest so far, the slowest first; of equal ones the earliest.
    auto slower = std::find_if(slowest_.begin(), slowest_.end(), [&](const Frame& s) { return f.work() > s.work(); });
    // A full list turns away a frame that beats none of its entries, while a shorter one takes it
    // at the end. The comparison is strict, so a tie goes behind the earlier frame.
    if (slower == slowest_.end() && slowest_.size() >= kSlowest) return;
    slowest_.insert(slower, f);
    if (slowest_.size() > kSlowest) slowest_.pop_back();
}

std::string FrameStats::summary() const {
    std::string out = "frames: " + std::to_string(count_) + " stepped, " + std::to_string(shown_) + " shown\n";
    if (count_ == 0) return out;
    out += "frame work (ms)    median       p99       max\n";
    // One pass more than there are parts: the last histogram holds the whole work and is printed
    // as "all".
    for (int p = 0; p <= kParts; ++p) {
        const TimeHistogram& t = times_[p];
        char line[96];
        std::snprintf(line, sizeof line, "  %-12s %10s %9s %9s\n", p < kParts ? kPartNames[p] : "all",
                      ms(t.percentile(50)).c_str(), ms(t.percentile(99)).c_str(), ms(t.max()).c_str());
        out += line;
    }
    out += "slowest frames:\n";
    for (const Frame& f : slowest_) {
        std::string line = "  frame " + std::to_string(f.number) + ": " + ms(f.work()) + " ms in " +
                           scenes_[f.scene] + ", " + std::to_string(f.objects) + " objects (";
        bool first = true;
        for (int p = 0; p < kParts; ++p) {
            // Parts under 0.05 ms are left out of the brackets, though they still count in the
            // frame's total.
            if (f.parts[p] < 0.00005) continue;
            line += std::string(first ? "" : ", ") + kPartNames[p] + " " + ms(f.parts[p]);
            first = false;
        }
        out += line + ")\n";
    }
    return out;
}

std::string FrameStats::live(double framesPerSecond, std::size_t textureBytes, const std::string& drawing) const {
    // The last second of frames.
    std::vector<double> work;
    std::size_t shown = 0;
    double parts[kParts] = {};
    for (const Frame& f : recent_) {
        work.push_back(f.work());
        shown += f.presented;
        for (int p = 0; p < kParts; ++p) parts[p] += f.parts[p];
    }
    // With no frames yet the sums are zero, and dividing by 1 prints zeros instead of NaN.
    const double n = work.empty() ? 1.0 : static_cast<double>(work.size());
    char text[320];
    // Load time has no column among the averages, but it is part of the work line through work().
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
                  recent_.empty() ? 0u : recent_.back().objects, static_cast<double>(textureBytes) / (1 << 20));
    return text;
}

}  // namespace app
