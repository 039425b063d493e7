/// Loaded libraries, the process that they live in, and its user's locale.
#pragma once

#include "platform/os/handles.h"

inline constexpr DWORD DLL_PROCESS_DETACH = 0;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT = 2;
inline constexpr DWORD GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS = 4;

inline constexpr DWORD LOCALE_USER_DEFAULT = 0x400;
inline constexpr DWORD LOCALE_SDECIMAL = 0x0E;
inline constexpr DWORD LOCALE_SISO639LANGNAME = 0x59;

extern "C" {

HMODULE LoadLibraryW(const WCHAR* path);
BOOL FreeLibrary(HMODULE module);
void* GetProcAddress(HMODULE module, const char* name);
/// Finds the module that holds an address; both flags above are needed.
BOOL GetModuleHandleExW(DWORD flags, const void* address, HMODULE* module);
/// A null module stands for the program.
DWORD GetModuleFileNameW(HMODULE module, WCHAR* path, DWORD capacity);
BOOL DisableThreadLibraryCalls(HMODULE module);

/// Copies an entry of a module's string table and answers its length, 0 when there is none. On Linux a module offers
/// its table by exporting `const char16_t* oxarFindString(uint32_t number)`.
int LoadStringW(HINSTANCE module, UINT number, WCHAR* text, int capacity);

DWORD GetCurrentProcessId();
DWORD GetCurrentThreadId();
DWORD GetEnvironmentVariableW(const WCHAR* name, WCHAR* value, DWORD capacity);

/// Answers the length with the terminator, 0 on failure.
int GetLocaleInfoW(DWORD locale, DWORD item, WCHAR* text, int capacity);
DWORD CharUpperBuffW(WCHAR* text, DWORD length);

}  // extern "C"
