#pragma once

// Memory for the field's large per-cell arrays.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace kristall {

// An allocator that asks for 2 MB pages where an array is large. A 16384 x 16384 field's cells
// take 2 GB: on 4 kB pages their first touch costs half a million page faults, on 2 MB pages
// a thousand (transparent huge pages in "madvise" or "always" mode; elsewhere nothing changes).
// A small field stays on ordinary pages: zeroing a few 2 MB pages costs a one-step run of the
// default field more than its 750 small faults, and its start-up is what such a run measures.
template <class T> struct FieldAllocator {
    using value_type = T;

    static constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;
    // From this size on an array is placed on huge pages.
    static constexpr std::size_t LARGE_ARRAY_BYTES = std::size_t{32} << 20;

    FieldAllocator() = default;
    template <class U> FieldAllocator(const FieldAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < LARGE_ARRAY_BYTES) {
            return std::allocator<T>().allocate(count);
        }
        const std::size_t rounded = (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
        void* memory = std::aligned_alloc(HUGE_PAGE_BYTES, rounded);
        if (memory == nullptr) {
            throw std::bad_alloc();
        }
        // Only advice: where it is not taken, the memory is ordinary memory.
        ::madvise(memory, rounded, MADV_HUGEPAGE);
        return static_cast<T*>(memory);
    }
    void deallocate(T* memory, std::size_t count) {
        if (count * sizeof(T) < LARGE_ARRAY_BYTES) {
            std::allocator<T>().deallocate(memory, count);
        } else {
            std::free(memory);
        }
    }

    template <class U> bool operator==(const FieldAllocator<U>&) const { return true; }
};

// A per-cell array of the field.
template <class T> using FieldVector = std::vector<T, FieldAllocator<T>>;

} // namespace kristall
