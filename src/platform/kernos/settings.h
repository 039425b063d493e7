/// Settings in the registry, the installation, and the user's language.
#pragma once

#include "platform/kernos/string.h"
#include "platform/os/registry.h"

namespace oxar {

/// An open registry key. Until it is open, it has no values and takes none.
class CRegKey {
public:
    LSTATUS Open(HKEY parent, const WCHAR* path, DWORD access = KEY_READ);
    LSTATUS Create(HKEY parent, const WCHAR* path);
    void Close() { key_.reset(); }

    // A null name stands for the default value. `value` stays as it was unless the key has one of that type.
    LSTATUS QueryValue(const WCHAR* name, DWORD& value) const;
    LSTATUS QueryValue(const WCHAR* name, String& value) const;
    LSTATUS SetValue(const WCHAR* name, DWORD value);
    LSTATUS SetValue(const WCHAR* name, const String& value);

private:
    UniqueKey key_;
};

int32_t GetRegInt(const WCHAR* path, const WCHAR* name, int32_t fallback, HKEY root = HKEY_CURRENT_USER);
bool WriteRegInt(const WCHAR* path, const WCHAR* name, int32_t value, HKEY root = HKEY_CURRENT_USER);

namespace OXARSxS {

/// One of the installations of the suite that may lie side by side.
struct Installation {
    String product;
    String version;
    String folder;
};

void GetCurrentInstallation(Installation& installation);

}  // namespace OXARSxS

namespace OXARLocale {

/// Loads the module's texts in the user's language: for "lib/liboxarCarto.so" and German, the library
/// "lib/de/liboxarCarto.so". Null when there is none; else the caller frees it.
HMODULE LoadLocalizedRes(HMODULE module);

bool IsRightToLeft();

/// The invisible character that keeps numbers in their order inside a text that reads from right to left.
inline String GetLeftToRightMark() {
    return u"\u200E";
}

}  // namespace OXARLocale

}  // namespace oxar
