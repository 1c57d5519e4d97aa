#pragma once
// An allocator that gives every block whole cache lines of its own. The
// arrays of the grid cells are written by whichever thread takes the cell's
// turns; blocks of cells in different bands of a split step that shared a
// line at their ends would pass it back and forth between the cores.

#include <cstddef>
#include <new>

namespace kinetra {

constexpr size_t CACHE_LINE = 64;

template <class T>
struct CacheLineAllocator {
    using value_type = T;

    CacheLineAllocator() = default;
    template <class U>
    CacheLineAllocator(const CacheLineAllocator<U>&) noexcept {}

    static size_t Bytes(size_t n) { return (n * sizeof(T) + CACHE_LINE - 1) / CACHE_LINE * CACHE_LINE; }
    T* allocate(size_t n) { return static_cast<T*>(::operator new(Bytes(n), std::align_val_t{CACHE_LINE})); }
    // The unsized form: Clang before 19 declares the sized one only with -fsized-deallocation.
    void deallocate(T* p, size_t) noexcept { ::operator delete(p, std::align_val_t{CACHE_LINE}); }

    template <class U>
    bool operator==(const CacheLineAllocator<U>&) const noexcept { return true; }
};

}  // namespace kinetra
