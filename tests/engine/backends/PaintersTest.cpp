// The painter threads: every task of a run is done once, all of them before run returns, on any
// number of threads (none on a single core: the calling thread does them all).
#include "engine/backends/sdl/software/Painters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

using engine::backends::sdl::Painters;

TEST(Painters, EveryTaskIsDoneOnceBeforeRunReturns) {
    for (int threads : {0, 1, 5}) {
        Painters painters(threads);
        EXPECT_EQ(painters.count(), threads);
        for (int n : {0, 1, 7, 64}) {
            std::vector<std::atomic<int>> done(static_cast<std::size_t>(n));
            std::atomic<int> others{0};
            const std::thread::id caller = std::this_thread::get_id();
            painters.run(n, [&](int i) {
                done[static_cast<std::size_t>(i)].fetch_add(1);
                if (std::this_thread::get_id() != caller) others.fetch_add(1);
                std::this_thread::yield();
            });
            for (int i = 0; i < n; ++i) EXPECT_EQ(done[static_cast<std::size_t>(i)].load(), 1) << threads << " threads, task " << i;
            if (threads == 0) {
                EXPECT_EQ(others.load(), 0);
            }
        }
    }
}

}  // namespace
