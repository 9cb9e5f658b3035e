#pragma once

#include <cstddef>

// Memory for the large arrays a column is filled into once, front to back. Where the system has
// huge pages, a large block is put in them, so that first touching the hundreds of megabytes of a
// long archive's columns costs hundreds of page faults rather than a hundred thousand.
namespace bulk {

// Throws std::bad_alloc. The block's bytes are not initialised.
void* allocate(std::size_t bytes);
// `bytes` as given to allocate.
void release(void* block, std::size_t bytes) noexcept;

} // namespace bulk
