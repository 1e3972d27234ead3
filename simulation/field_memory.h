#pragma once

// Memory for the field's large per-cell arrays.

#include <cstddef>
#include <cstdlib>
#include <new>
#include <sys/mman.h>
#include <vector>

namespace kristall {

// An allocator that asks for 2 MB pages for an array of 512 kB or more. A 16384 x 16384 field's
// cells take 2 GB: on 4 kB pages their first touch costs half a million page faults, on 2 MB
// pages a thousand (transparent huge pages in "madvise" or "always" mode; elsewhere nothing
// changes). The default field's 2 MB of cells and 1 MB of picture take two faults instead of
// 750, which on the development machine (a virtual machine, where a fault costs tens of
// microseconds) made a one-step run of kristall-run 4.7 times a one-line program's start-up
// on 4 kB pages and 2.45 times on 2 MB pages; rounding an array up to whole huge pages costs at
// most three times its memory again.
template <class T> struct FieldAllocator {
    using value_type = T;

    static constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;
    // From this size on an array is placed on huge pages.
    static constexpr std::size_t LARGE_ARRAY_BYTES = HUGE_PAGE_BYTES / 4;

    FieldAllocator() = default;
    template <class U> FieldAllocator(const FieldAllocator<U>&) {}

    T* allocate(std::size_t count) {
        const std::size_t bytes = count * sizeof(T);
        if (bytes < LARGE_ARRAY_BYTES) {
            return std::allocator<T>().allocate(count);
        }
        const std::size_t rounded =
            (bytes + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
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

// The same, but a new element is left as the memory holds it, not zeroed: for an array whose
// user writes all of it before reading it, which zeroing first would make touch every page twice.
template <class T> struct UnzeroedFieldAllocator : FieldAllocator<T> {
    template <class U> struct rebind { using other = UnzeroedFieldAllocator<U>; };

    UnzeroedFieldAllocator() = default;
    template <class U> UnzeroedFieldAllocator(const UnzeroedFieldAllocator<U>&) {}

    template <class U> void construct(U* element) noexcept {
        ::new (static_cast<void*>(element)) U;
    }
};

// A per-cell array of the field, its new elements zeroed, and one whose new elements are not.
template <class T> using FieldVector = std::vector<T, FieldAllocator<T>>;
template <class T> using UnzeroedFieldVector = std::vector<T, UnzeroedFieldAllocator<T>>;

} // namespace kristall
