#include "tools/soak/heap_count.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<size_t> liveBlocks{0};
std::atomic<size_t> liveBytes{0};

}  // namespace

// The array, nothrow and sized forms of the standard library forward to these.
void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    ++liveBlocks;
    liveBytes += malloc_usable_size(p);
    return p;
}

void operator delete(void* p) noexcept {
    if (!p) return;
    --liveBlocks;
    liveBytes -= malloc_usable_size(p);
    std::free(p);
}

void operator delete(void* p, size_t) noexcept { operator delete(p); }

namespace soak {

size_t LiveHeapBlocks() { return liveBlocks; }
size_t LiveHeapBytes() { return liveBytes; }

}  // namespace soak
