#include "platform/os/large_pages.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

/// Each filler clears and fills at least this much, and there are at most so many.
constexpr size_t kLeastFilled = size_t{4} << 20;
constexpr size_t kMostFillers = 8;

struct PreparedBlock {
    std::mutex lock;
    void* block = nullptr;
    size_t size = 0;
    uint8_t fill = 0;
    std::vector<std::jthread> fillers;
};

PreparedBlock& Prepared() {
    static PreparedBlock prepared;
    return prepared;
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

void PrepareBlock(size_t size, uint8_t fill) {
    PreparedBlock& prepared = Prepared();
    const std::lock_guard hold(prepared.lock);
    if (prepared.block || size == 0) return;
    void* const block = std::aligned_alloc(kLargePage, (size + kLargePage - 1) / kLargePage * kLargePage);
    if (!block) return;
    PreferLargePages(block, size);
    prepared.block = block;
    prepared.size = size;
    prepared.fill = fill;
    const size_t count =
        std::clamp<size_t>(std::min<size_t>(size / kLeastFilled, std::thread::hardware_concurrency()), 1, kMostFillers);
    const size_t share = (size + count - 1) / count;
    for (size_t start = 0; start < size; start += share) {
        const auto fill_part = [=] {
            std::memset(static_cast<uint8_t*>(block) + start, fill, std::min(share, size - start));
        };
        try {
            prepared.fillers.emplace_back(fill_part);
        } catch (const std::system_error&) {
            fill_part();
        }
    }
}

void* TakePreparedBlock(size_t size, uint8_t fill) {
    PreparedBlock& prepared = Prepared();
    const std::lock_guard hold(prepared.lock);
    prepared.fillers.clear();
    void* const block = std::exchange(prepared.block, nullptr);
    if (block && prepared.size == size && prepared.fill == fill) return block;
    std::free(block);
    return nullptr;
}

}  // namespace oxar
