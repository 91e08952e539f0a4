#pragma once
// Frame times counted in fixed memory, however long the run: a count for each microsecond up to
// 65.536 ms, then for each 1/1024 of the time up to over half an hour. So the median and the 99th
// percentile are those of the whole list of times to the microsecond below 65 ms (as --stats prints
// them), and within 0.1 % above; the maximum is kept as it was.
#include <cstdint>
#include <vector>

namespace app {

class TimeHistogram {
public:
    void add(double seconds);
    std::uint64_t count() const { return count_; }
    // The nearest-rank percentile (p from 0 to 100) in seconds; 0 when nothing was added.
    double percentile(double p) const;
    double max() const { return max_; }

private:
    std::vector<std::uint32_t> counts_;  // by bin; made with the first time
    std::uint64_t count_ = 0;
    double max_ = 0;
};

}  // namespace app
