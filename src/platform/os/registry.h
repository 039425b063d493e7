/// The registry. On Linux it is one file, replaced atomically at every change: $OXAR_REGISTRY, else "oxar/registry"
/// under $XDG_CONFIG_HOME.
#pragma once

#include "platform/os/handles.h"

using LSTATUS = LONG;

#define HKEY_CLASSES_ROOT (::oxar::FromOleHandle<HKEY>(0x80000000))
#define HKEY_CURRENT_USER (::oxar::FromOleHandle<HKEY>(0x80000001))
#define HKEY_LOCAL_MACHINE (::oxar::FromOleHandle<HKEY>(0x80000002))

inline constexpr DWORD KEY_READ = 0x20019;
inline constexpr DWORD KEY_WRITE = 0x20006;
inline constexpr DWORD KEY_ALL_ACCESS = 0xF003F;
inline constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
inline constexpr DWORD REG_CREATED_NEW_KEY = 1;
inline constexpr DWORD REG_OPENED_EXISTING_KEY = 2;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_DWORD = 4;

extern "C" {

LSTATUS RegCreateKeyExW(HKEY parent, const WCHAR* path, DWORD reserved, const WCHAR* key_class, DWORD options,
                        DWORD access, const void* security, HKEY* key, DWORD* disposition);
LSTATUS RegOpenKeyExW(HKEY parent, const WCHAR* path, DWORD options, DWORD access, HKEY* key);
LSTATUS RegCloseKey(HKEY key);
/// Refuses a key that has subkeys.
LSTATUS RegDeleteKeyW(HKEY parent, const WCHAR* path);
LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* name_length, DWORD* reserved, WCHAR* key_class,
                      DWORD* class_length, FILETIME* written);

/// A null name stands for the key's default value. Sizes are in bytes.
LSTATUS RegSetValueExW(HKEY key, const WCHAR* name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* reserved, DWORD* type, BYTE* data, DWORD* size);

}  // extern "C"

namespace oxar {

using UniqueKey = UniqueHandle<HKEY, RegCloseKey>;

}  // namespace oxar
