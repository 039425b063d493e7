/*
 * Carries the Windows heap and global memory calls over to the C allocator, reports the machine's
 * memory, and tunes how the allocator keeps memory. Heap handles are accepted and ignored, so
 * every block comes from one allocator and the two families differ only in their flags. A
 * replacement total, set through oxar::ReplacePhysicalMemory, changes what GlobalMemoryStatus
 * reports and nothing about allocation.
 */
#include "platform/os/heap.h"

#include <malloc.h>
#include <sys/sysinfo.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

namespace {

constexpr UINT kZeroGlobalMemory = 0x40;
constexpr size_t kUserAddressSpace = size_t{1} << 47;

// Zero means that the machine's own total is reported.
std::atomic<uint64_t> physical_replacement{0};

}  // namespace

HANDLE GetProcessHeap() {
    static char process_heap;
    return &process_heap;
}

void* HeapAlloc(HANDLE /*heap*/, DWORD flags, size_t size) {
    return (flags & HEAP_ZERO_MEMORY) != 0 ? std::calloc(1, size) : std::malloc(size);
}

BOOL HeapFree(HANDLE /*heap*/, DWORD /*flags*/, void* memory) {
    std::free(memory);
    return TRUE;
}

size_t HeapCompact(HANDLE /*heap*/, DWORD /*flags*/) {
    malloc_trim(0);
    // The sum of free bytes that the allocator still holds, which need not lie together.
    return mallinfo2().fordblks;
}

// Global blocks never move, so a block's handle is its address.

HGLOBAL GlobalAlloc(UINT flags, size_t size) {
    return (flags & kZeroGlobalMemory) != 0 ? std::calloc(1, size) : std::malloc(size);
}

void* GlobalLock(HGLOBAL block) {
    return block;
}

BOOL GlobalUnlock(HGLOBAL /*block*/) {
    return FALSE;  // No lock is left.
}

HGLOBAL GlobalFree(HGLOBAL block) {
    std::free(block);
    return nullptr;
}

void GlobalMemoryStatus(MEMORYSTATUS* status) {
    struct sysinfo system {};
    sysinfo(&system);
    const uint64_t replacement = physical_replacement;
    const size_t total = replacement != 0 ? replacement : size_t{system.totalram} * system.mem_unit;
    // Capped so that total - free cannot wrap: with a replacement of 4 GiB and 10 GiB free, 4 GiB
    // are reported free and the load is 0.
    const size_t free = std::min<size_t>(size_t{system.freeram} * system.mem_unit, total);
    *status = {.dwLength = sizeof(MEMORYSTATUS),
               .dwMemoryLoad = total == 0 ? 0 : static_cast<DWORD>((total - free) * 100 / total),
               .dwTotalPhys = total,
               .dwAvailPhys = free,
               .dwTotalPageFile = total + system.totalswap * system.mem_unit,
               .dwAvailPageFile = free + system.freeswap * system.mem_unit,
               .dwTotalVirtual = kUserAddressSpace,
               .dwAvailVirtual = kUserAddressSpace};
}

uint64_t oxar::ReplacePhysicalMemory(uint64_t bytes) {
    // Answers the former value, so that a caller can put it back.
    return physical_replacement.exchange(bytes);
}

void oxar::KeepFreedMemory() {
    // Smaller requests are served from the heap, whose memory can be reused after a free; a
    // mapping of its own would go back to the kernel at once.
    constexpr int kLargestHeapBlock = 32 << 20;
    constexpr int kFreeKept = 64 << 20;
    // Fixing either turns the allocator's own adjustment of the other off.
    mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
    mallopt(M_TRIM_THRESHOLD, kFreeKept);
}

void oxar::ShareOneHeap() {
    ShareHeaps(1);
}

void oxar::ShareHeaps(int count) {
    mallopt(M_ARENA_MAX, count);
}
