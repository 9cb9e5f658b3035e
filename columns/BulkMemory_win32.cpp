#include "BulkMemory.h"

#include <cstdlib>
#include <new>

// Large pages on Windows need a privilege users do not have: the allocator's memory it is.
namespace bulk {

void* allocate(std::size_t bytes) {
    void* block = std::malloc(bytes ? bytes : 1);
    if (!block)
        throw std::bad_alloc();
    return block;
}

void release(void* block, std::size_t) noexcept {
    std::free(block);
}

} // namespace bulk
