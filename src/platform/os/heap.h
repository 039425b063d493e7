/// The process heap, global memory blocks, and the state of the machine's memory.
#pragma once

#include "platform/os/handles.h"

inline constexpr DWORD HEAP_ZERO_MEMORY = 8;
inline constexpr UINT GHND = 0x42;  ///< Movable and zeroed.

struct MEMORYSTATUS {
    DWORD dwLength;
    DWORD dwMemoryLoad;
    size_t dwTotalPhys, dwAvailPhys;
    size_t dwTotalPageFile, dwAvailPageFile;
    size_t dwTotalVirtual, dwAvailVirtual;
};

extern "C" {

HANDLE GetProcessHeap();
void* HeapAlloc(HANDLE heap, DWORD flags, size_t size);
BOOL HeapFree(HANDLE heap, DWORD flags, void* memory);

HGLOBAL GlobalAlloc(UINT flags, size_t size);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

void GlobalMemoryStatus(MEMORYSTATUS* status);

}  // extern "C"

namespace oxar {

using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalFree>;

/// Puts a size in the place of the machine's physical memory in `GlobalMemoryStatus` (0 puts the real one back) and
/// answers the one before. Not on Windows.
uint64_t ReplacePhysicalMemory(uint64_t bytes);

}  // namespace oxar
