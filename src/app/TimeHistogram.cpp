#include "app/TimeHistogram.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace app {

namespace {

constexpr std::uint64_t kExact = 1 << 16;  // microseconds counted one by one
constexpr int kStepBits = 10;              // above them, 1024 bins for each doubling
constexpr int kDoublings = 16;             // up to 2^32 microseconds (71 minutes)
constexpr std::size_t kBins = kExact + (std::size_t{kDoublings} << kStepBits);

std::size_t binOf(double seconds) {
    const double us = std::round(std::max(0.0, seconds) * 1e6);
    if (us < static_cast<double>(kExact)) return static_cast<std::size_t>(us);
    const auto v = static_cast<std::uint64_t>(std::min(us, 4294967295.0));
    const int top = std::bit_width(v) - 1;  // 16 or more
    const std::uint64_t step = (v >> (top - kStepBits)) - (std::uint64_t{1} << kStepBits);
    return static_cast<std::size_t>(kExact + (static_cast<std::uint64_t>(top - 16) << kStepBits) + step);
}

// The middle of a bin, in seconds.
double valueOf(std::size_t bin) {
    if (bin < kExact) return static_cast<double>(bin) / 1e6;
    const std::size_t above = bin - kExact;
    const int top = 16 + static_cast<int>(above >> kStepBits);
    const double width = std::ldexp(1.0, top - kStepBits);
    const double low = std::ldexp(1.0, top) + static_cast<double>(above & ((1u << kStepBits) - 1)) * width;
    return (low + width / 2) / 1e6;
}

}  // namespace

void TimeHistogram::add(double seconds) {
    if (counts_.empty()) counts_.assign(kBins, 0);
    ++counts_[binOf(seconds)];
    ++count_;
    max_ = std::max(max_, seconds);
}

double TimeHistogram::percentile(double p) const {
    if (count_ == 0) return 0;
    // The rank a sorted list of every time would be read at.
    auto rank = static_cast<std::uint64_t>(p / 100.0 * static_cast<double>(count_) + 0.999999);
    rank = std::clamp<std::uint64_t>(rank, 1, count_);
    std::uint64_t seen = 0;
    for (std::size_t bin = 0; bin < counts_.size(); ++bin)
        if ((seen += counts_[bin]) >= rank) return std::min(valueOf(bin), max_);
    return max_;
}

}  // namespace app
