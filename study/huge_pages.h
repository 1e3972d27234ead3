#pragma once

// Large objects on huge pages. A field's state and picture take about 3 MB; on 4 kB pages the
// first touch of each costs one page fault, about 750 of them per thread, which measured on the
// development machine (a virtual machine, where a fault costs tens of microseconds) made up most
// of a short command's time. On 2 MB pages, where the system gives them (transparent huge pages
// in "madvise" or "always" mode), the same memory takes two faults. Elsewhere nothing changes.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <utility>

namespace kristall::study {

inline constexpr std::size_t HUGE_PAGE_BYTES = std::size_t{2} << 20;

template <class T> struct HugePageDeleter {
    void operator()(T* object) const {
        object->~T();
        std::free(object);
    }
};

template <class T> using OnHugePages = std::unique_ptr<T, HugePageDeleter<T>>;

// A new T made from arguments, in memory of its own that is asked to be backed by huge pages.
// Throws std::bad_alloc when there is no memory.
template <class T, class... Arguments> OnHugePages<T> makeOnHugePages(Arguments&&... arguments) {
    static_assert(alignof(T) <= HUGE_PAGE_BYTES);
    const std::size_t bytes = (sizeof(T) + HUGE_PAGE_BYTES - 1) / HUGE_PAGE_BYTES * HUGE_PAGE_BYTES;
    void* memory = std::aligned_alloc(HUGE_PAGE_BYTES, bytes);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    // Only advice: where it is not taken, the memory is ordinary memory.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return OnHugePages<T>(new (memory) T(std::forward<Arguments>(arguments)...));
}

} // namespace kristall::study
