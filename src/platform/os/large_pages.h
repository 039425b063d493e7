/// For the suite's classes only: a Windows build does not have this.
#pragma once

#include <cstddef>

namespace oxar {

/// Asks for large pages under a block that has not been touched yet. Faulting a picture in page by page can take as
/// long as drawing it. Blocks too small to gain are left alone.
void PreferLargePages(void* block, size_t size);

/// Asks for large pages under the memory that the calling thread's own heap grows into, for threads that keep a
/// working set of many megabytes. The main thread's heap is left alone.
void PreferLargePagesForThreadHeap();

}  // namespace oxar
