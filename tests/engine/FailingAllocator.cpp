// Kept in a file of its own: where these replacements are seen inline, the compiler takes
// the pairing of malloc with operator delete for a mismatch.
#include "FailingAllocator.h"

#include <cstdlib>
#include <new>

namespace parvex::test {

std::atomic<int> gFailAllocation{0};

} // namespace parvex::test

using parvex::test::gFailAllocation;

void* operator new(std::size_t size) {
    if (gFailAllocation.load() > 0 && gFailAllocation.fetch_sub(1) == 1) throw std::bad_alloc();
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Every scalar form, so that what one of them allocates no other frees (a sanitizer's
// allocator would take that for a mismatch); the array forms stay the library's.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size ? size : 1);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
