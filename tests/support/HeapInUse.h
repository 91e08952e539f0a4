#pragma once
// The bytes the process has taken from the heap and not given back, for tests that hold something
// in bounded memory. nullopt where the allocator does not say (the sanitizers replace it).
#include <malloc.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace lodestar_tests {

inline std::size_t heapNow() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

inline std::optional<std::size_t> heapInUse() {
    const std::size_t before = heapNow();
    auto probe = std::make_unique<char[]>(4 << 20);
    asm volatile("" : : "r"(probe.get()) : "memory");  // kept, not optimised away
    if (heapNow() < before + (4 << 20)) return std::nullopt;
    probe.reset();
    return heapNow();
}

}  // namespace lodestar_tests
