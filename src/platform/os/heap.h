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
/// Hands the free pages of every heap back to the system, so that a step that frees much before the next takes much
/// leaves no room unused meanwhile; each page touched again then costs a page fault. Answers the bytes that the heaps
/// still keep free, which bounds the largest free block.
size_t HeapCompact(HANDLE heap, DWORD flags);

HGLOBAL GlobalAlloc(UINT flags, size_t size);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);

void GlobalMemoryStatus(MEMORYSTATUS* status);

}  // extern "C"

namespace oxar {

using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalFree>;

/// Keeps memory that the process frees for its next blocks instead of handing it back to the system at once: blocks
/// below 32 MiB come from the heap, which keeps up to 64 MiB free. Threads that draw tile after tile free and ask for
/// blocks of megabytes all the time, and memory handed back costs a page fault for each page touched again. For a
/// program to call before it starts threads; not on Windows.
void KeepFreedMemory();

/// Lets all threads take their blocks from one heap. Threads that draw a shape each, one after another, would each
/// grow a heap of their own to the largest that they met, and hold tens of megabytes more in all. For a program to
/// call before it starts threads; not on Windows.
void ShareOneHeap();

/// Lets threads take their blocks from at most `count` heaps. Threads that each overlay shapes of millions of
/// vertices, and leave, would otherwise each leave a heap of their own full of freed blocks. For a program to call
/// before it starts threads; not on Windows.
void ShareHeaps(int count);

/// Puts a size in the place of the machine's physical memory in `GlobalMemoryStatus` (0 puts the real one back) and
/// answers the one before. Not on Windows.
uint64_t ReplacePhysicalMemory(uint64_t bytes);

}  // namespace oxar
