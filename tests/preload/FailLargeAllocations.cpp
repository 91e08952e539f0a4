// Preloaded into the game by the out-of-memory test: every allocation by operator new of more than
// LODESTAR_FAIL_NEW_ABOVE bytes fails, as it would on a machine without the memory. Like the
// standard operator new it then calls the new-handler, or, with LODESTAR_FAIL_NEW_THROW set, throws
// std::bad_alloc past it (as code that throws it itself does).
#include <cstdlib>
#include <new>

namespace {

std::size_t limit() {
    static const std::size_t above = [] {
        const char* v = std::getenv("LODESTAR_FAIL_NEW_ABOVE");
        return v ? std::strtoull(v, nullptr, 10) : ~std::size_t{0};
    }();
    return above;
}

void* allocate(std::size_t size) {
    if (size > limit()) {
        std::new_handler handler = std::get_new_handler();
        if (!handler || std::getenv("LODESTAR_FAIL_NEW_THROW")) throw std::bad_alloc();
        handler();
        throw std::bad_alloc();
    }
    for (;;) {
        if (void* p = std::malloc(size ? size : 1)) return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler) throw std::bad_alloc();
        handler();
    }
}

}  // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
