#include "BulkMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>
#include <sys/mman.h>

namespace bulk {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

// Half a huge page and more is worth a whole one.
bool isLarge(std::size_t bytes) {
    return bytes >= kHugePage / 2;
}

std::size_t roundedUp(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocate(std::size_t bytes) {
    if (!isLarge(bytes)) {
        void* block = std::malloc(bytes ? bytes : 1);
        if (!block)
            throw std::bad_alloc();
        return block;
    }
    // One huge page more than asked, so that the block can start on a huge-page boundary; the
    // ends beyond it go back at once.
    const std::size_t size = roundedUp(bytes);
    void* mapped = ::mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(mapped);
    const std::uintptr_t aligned = (start + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > start)
        ::munmap(mapped, aligned - start);
    if (const std::size_t tail = start + size + kHugePage - (aligned + size); tail > 0)
        ::munmap(reinterpret_cast<void*>(aligned + size), tail);
#ifdef MADV_HUGEPAGE
    ::madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE); // a hint; ignored if refused
#endif
    return reinterpret_cast<void*>(aligned);
}

void release(void* block, std::size_t bytes) noexcept {
    if (!block)
        return;
    if (isLarge(bytes))
        ::munmap(block, roundedUp(bytes));
    else
        std::free(block);
}

} // namespace bulk
