// Every operator new of the program counted, for tests that show what allocates.
#include "counting_allocator.hpp"

#include <execinfo.h>
#include <unistd.h>
#include <cstdlib>
#include <new>

std::atomic<std::size_t> gAllocations{0};
std::atomic<bool> gTraceAllocations{false};

void* operator new(std::size_t n) {
    ++gAllocations;
    if (gTraceAllocations.exchange(false)) {
        void* frames[16];
        backtrace_symbols_fd(frames, backtrace(frames, 16), 2);
        gTraceAllocations = true;
    }
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return operator new(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow forms too (std::stable_sort's buffer): left to the library, they would be freed
// by the delete above from memory it did not take from malloc.
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    ++gAllocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept {
    return operator new(n, tag);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
