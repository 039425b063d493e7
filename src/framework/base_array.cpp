#include "framework/base_array.h"

#include "platform/os/heap.h"

namespace oxar::detail {

void* AllocateArrayBlock(size_t bytes) {
    return HeapAlloc(GetProcessHeap(), 0, bytes);
}

void FreeArrayBlock(void* block) {
    if (block) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace oxar::detail
