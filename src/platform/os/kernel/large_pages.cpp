#include "platform/os/large_pages.h"

#include <sys/mman.h>

#include <memory>

namespace oxar {

void PreferLargePages(void* block, size_t size) {
    constexpr size_t kLargePage = size_t{2} << 20;
    if (block && std::align(kLargePage, kLargePage, block, size))
        madvise(block, size - size % kLargePage, MADV_HUGEPAGE);
}

}  // namespace oxar
