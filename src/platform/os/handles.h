/// The system's handles and error numbers.
#pragma once

#include <memory>
#include <type_traits>

#include "oxar/com/types.h"

using HANDLE = void*;
using HGLOBAL = void*;
using HGDIOBJ = void*;
using HMODULE = struct LoadedModuleHandle*;
using HINSTANCE = HMODULE;
using HKEY = struct RegistryKeyHandle*;
using HWND = struct WindowHandle*;
using HCURSOR = struct CursorHandle*;
using HDC = struct DeviceContextHandle*;
using HBITMAP = struct BitmapHandle*;
using HBRUSH = struct BrushHandle*;
using HFONT = struct FontHandle*;

// Macros, because several C libraries define the same two.
#ifndef TRUE
#define FALSE 0
#define TRUE 1
#endif

inline constexpr DWORD MAX_PATH = 260;

// Signed, as the registry functions return them.
inline constexpr LONG ERROR_SUCCESS = 0;
inline constexpr LONG ERROR_FILE_NOT_FOUND = 2;
inline constexpr LONG ERROR_PATH_NOT_FOUND = 3;
inline constexpr LONG ERROR_TOO_MANY_OPEN_FILES = 4;
inline constexpr LONG ERROR_ACCESS_DENIED = 5;
inline constexpr LONG ERROR_INVALID_HANDLE = 6;
inline constexpr LONG ERROR_NOT_SAME_DEVICE = 17;
inline constexpr LONG ERROR_GEN_FAILURE = 31;
inline constexpr LONG ERROR_SHARING_VIOLATION = 32;
inline constexpr LONG ERROR_FILE_EXISTS = 80;
inline constexpr LONG ERROR_INVALID_PARAMETER = 87;
inline constexpr LONG ERROR_DISK_FULL = 112;
inline constexpr LONG ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr LONG ERROR_DIR_NOT_EMPTY = 145;
inline constexpr LONG ERROR_ALREADY_EXISTS = 183;
inline constexpr LONG ERROR_MORE_DATA = 234;
inline constexpr LONG ERROR_NO_MORE_ITEMS = 259;
inline constexpr LONG ERROR_STOPPED_ON_SYMLINK = 681;
inline constexpr LONG ERROR_KEY_DELETED = 1018;

extern "C" {

DWORD GetLastError();
void SetLastError(DWORD error);

}  // extern "C"

namespace oxar {

/// A window, device context or bitmap as interfaces pass it. These handles always fit 32 bits.
inline OLE_HANDLE ToOleHandle(const void* handle) {
    return static_cast<OLE_HANDLE>(reinterpret_cast<uintptr_t>(handle));
}

/// The way back: `FromOleHandle<HDC>(dc)`.
template <class Handle>
Handle FromOleHandle(OLE_HANDLE handle) {
    return reinterpret_cast<Handle>(static_cast<intptr_t>(static_cast<int32_t>(handle)));
}

template <auto kClose>
struct HandleCloser {
    template <class Handle>
    void operator()(Handle handle) const {
        kClose(handle);
    }
};

/// Owns a handle, and passes it to `kClose` in the end.
template <class Handle, auto kClose>
using UniqueHandle = std::unique_ptr<std::remove_pointer_t<Handle>, HandleCloser<kClose>>;

}  // namespace oxar
