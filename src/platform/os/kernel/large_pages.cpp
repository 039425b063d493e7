#include "platform/os/large_pages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace oxar {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;
/// The allocator reserves each heap of a thread at once, aligned to its size, and makes it writable as it grows.
constexpr uintptr_t kThreadHeap = uintptr_t{64} << 20;

/// Whether [start, start + kThreadHeap) is anonymous memory alone, beginning with a mapping of its own, as a thread's
/// heap is; the heap of the main thread is named, and memory that is anything else is left alone.
bool IsThreadHeap(uintptr_t start) {
    std::ifstream maps("/proc/self/maps");
    uintptr_t covered = start;
    for (std::string line; std::getline(maps, line) && covered < start + kThreadHeap;) {
        std::istringstream fields(line);
        uintptr_t from = 0, to = 0;
        char dash = 0;
        std::string permissions, offset, device, inode, name;
        fields >> std::hex >> from >> dash >> to >> permissions >> offset >> device >> inode >> name;
        if (to <= covered) continue;
        if (from != covered || inode != "0" || !name.empty()) return false;
        covered = to;
    }
    return covered >= start + kThreadHeap;
}

}  // namespace

void PreferLargePages(void* block, size_t size) {
    if (block && std::align(kLargePage, kLargePage, block, size))
        madvise(block, size - size % kLargePage, MADV_HUGEPAGE);
}

void PreferLargePagesForThreadHeap() {
    void* const probe = std::malloc(1);
    if (!probe) return;
    const uintptr_t heap = reinterpret_cast<uintptr_t>(probe) & ~(kThreadHeap - 1);
    std::free(probe);
    if (!IsThreadHeap(heap)) return;
    // Writable at once, the heap grows into whole large pages; grown page by page, it would touch each large page
    // while it is still partly reserved, and get small pages there for good.
    void* const start = reinterpret_cast<void*>(heap);
    if (mprotect(start, kThreadHeap, PROT_READ | PROT_WRITE) == 0) madvise(start, kThreadHeap, MADV_HUGEPAGE);
}

}  // namespace oxar
