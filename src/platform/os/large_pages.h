/// For the suite's classes only: a Windows build does not have this.
#pragma once

#include <cstddef>
#include <cstdint>

namespace oxar {

/// Asks for large pages under a block that has not been touched yet. Faulting a picture in page by page can take as
/// long as drawing it. Blocks too small to gain are left alone.
void PreferLargePages(void* block, size_t size);

/// Asks for large pages under the memory that the calling thread's own heap grows into, for threads that keep a
/// working set of many megabytes. The main thread's heap is left alone.
void PreferLargePagesForThreadHeap();

/// Starts filling a block of `size` bytes with `fill` on several threads, in large pages, for a picture that is to
/// come: the kernel then clears its pages while the program goes on, loading its libraries and opening its data. Does
/// nothing when a block is already prepared.
void PrepareBlock(size_t size, uint8_t fill);

/// The prepared block, once it is filled, when it has exactly `size` bytes of `fill`; else null, and the block is given
/// back. The caller frees it with std::free.
void* TakePreparedBlock(size_t size, uint8_t fill);

}  // namespace oxar
