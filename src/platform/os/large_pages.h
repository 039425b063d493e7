/// For the suite's classes only: a Windows build does not have this.
#pragma once

#include <cstddef>

namespace oxar {

/// Asks for large pages under a block that has not been touched yet. Faulting a picture in page by page can take as
/// long as drawing it. Blocks too small to gain are left alone.
void PreferLargePages(void* block, size_t size);

}  // namespace oxar
