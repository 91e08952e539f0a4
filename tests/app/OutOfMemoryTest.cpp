// Running out of memory ends the game with one message and its own exit status, on whatever path
// the allocation failed. The failure is made with a preloaded operator new that refuses large
// allocations; an input script of some megabytes asks for one at start.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/backends/TempDir.h"
#include "support/Lodestar.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;  // the sanitizers' allocator must come first: no preloading
#else
constexpr bool kSanitized = false;
#endif

TEST(OutOfMemoryTest, IsOneMessageAndExitStatus5) {
    if (kSanitized) GTEST_SKIP() << "the sanitizers' allocator cannot be replaced";
    backend_tests::TempDir dir;
    {
        std::ofstream script(dir.file("long.txt"));
        for (int i = 0; i < 300000; ++i) script << "# a comment line of some thirty bytes\n";
    }
    const std::string run = "--headless --frames 5 --data-dir " + dir.file("data") + " --input " + dir.file("long.txt");
    const std::string preload = std::string("LD_PRELOAD=") + LODESTAR_FAIL_LARGE_ALLOCATIONS + " LODESTAR_FAIL_NEW_ABOVE=";
    ASSERT_EQ(lodestar_tests::lodestar(run, preload + "100000000").status, 0) << "it runs with the memory it needs";
    for (const char* how : {"", " LODESTAR_FAIL_NEW_THROW=1"}) {
        SCOPED_TRACE(how[0] ? "thrown past the new-handler" : "through the new-handler");
        auto r = lodestar_tests::lodestar(run, preload + "4000000" + how);
        EXPECT_EQ(r.status, 5) << r.output;
        EXPECT_EQ(r.output,
                  "lodestar: out of memory: the game could not get the memory it needed and stops (what was saved is "
                  "kept)\n");
    }
}

}  // namespace
