/*
 * Reads and writes registry values, finds the folder of the running library, and picks resources
 * by the user's language. CRegKey holds one open key and passes the registry's status codes on;
 * GetRegInt and WriteRegInt open a key of their own for a single number. The installation folder
 * and the localized library are both derived from a module's path through FileOf.
 */
#include "platform/kernos/settings.h"

#include <algorithm>

#include "platform/kernos/files.h"
#include "platform/os/modules.h"

namespace oxar {
namespace {

constexpr LSTATUS kWrongType = 13;

FileSystemPath FileOf(HMODULE module) {
    constexpr DWORD kCapacity = 4096;
    WCHAR path[kCapacity] = {};
    GetModuleFileNameW(module, path, kCapacity);
    return FileSystemPath(path);
}

/// The two or three letters of ISO 639.
String UserLanguage() {
    constexpr int kCapacity = 9;
    WCHAR language[kCapacity] = {};
    GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SISO639LANGNAME, language, kCapacity);
    return language;
}

}  // namespace

// The key held before is given up even when the call fails, because the result is stored whatever
// the status.
LSTATUS CRegKey::Open(HKEY parent, const WCHAR* path, DWORD access) {
    HKEY opened = nullptr;
    const LSTATUS status = RegOpenKeyExW(parent, path, 0, access, &opened);
    key_.reset(opened);
    return status;
}

// Asks for read and write access, so that SetValue can follow; Open asks only for reading unless
// told otherwise.
LSTATUS CRegKey::Create(HKEY parent, const WCHAR* path) {
    HKEY created = nullptr;
    const LSTATUS status = RegCreateKeyExW(parent, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                           nullptr, &created, nullptr);
    key_.reset(created);
    return status;
}

LSTATUS CRegKey::QueryValue(const WCHAR* name, DWORD& value) const {
    DWORD type = 0;
    DWORD number = 0;
    DWORD size = sizeof number;
    const LSTATUS status = RegQueryValueExW(key_.get(), name, nullptr, &type, reinterpret_cast<BYTE*>(&number), &size);
    if (status != ERROR_SUCCESS) return status;
    if (type != REG_DWORD) return kWrongType;
    value = number;
    return ERROR_SUCCESS;
}

LSTATUS CRegKey::QueryValue(const WCHAR* name, String& value) const {
    DWORD type = 0;
    DWORD size = 0;
    std::u16string text;
    LSTATUS status = RegQueryValueExW(key_.get(), name, nullptr, &type, nullptr, &size);
    if (status != ERROR_SUCCESS) return status;
    if (type != REG_SZ) return kWrongType;
    // The size is in bytes, and the stored text may lack its terminator, so one more unit is
    // reserved: 8 bytes give 4 + 1 units. c_str then stops at the first zero.
    text.resize(size / sizeof(WCHAR) + 1);
    status = RegQueryValueExW(key_.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()), &size);
    if (status == ERROR_SUCCESS) value = text.c_str();
    return status;
}

LSTATUS CRegKey::SetValue(const WCHAR* name, DWORD value) {
    return RegSetValueExW(key_.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

LSTATUS CRegKey::SetValue(const WCHAR* name, const String& value) {
    // Counts bytes and includes the terminator: a text of 2 units takes (2 + 1) * 2 = 6.
    const auto size = static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR));
    return RegSetValueExW(key_.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), size);
}

int32_t GetRegInt(const WCHAR* path, const WCHAR* name, int32_t fallback, HKEY root) {
    // The fallback is put in first and stays when the key or value is missing or has another type.
    // The casts keep negative numbers: -1 is stored as 0xFFFFFFFF and comes back as -1.
    auto value = static_cast<DWORD>(fallback);
    if (CRegKey key; key.Open(root, path) == ERROR_SUCCESS) key.QueryValue(name, value);
    return static_cast<int32_t>(value);
}

bool WriteRegInt(const WCHAR* path, const WCHAR* name, int32_t value, HKEY root) {
    CRegKey key;
    return key.Create(root, path) == ERROR_SUCCESS && key.SetValue(name, static_cast<DWORD>(value)) == ERROR_SUCCESS;
}

void OXARSxS::GetCurrentInstallation(Installation& installation) {
    HMODULE self = nullptr;
    // The address of a function in this library identifies the module, and as its reference count
    // is unchanged, there is nothing to free.
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const void*>(&FileOf), &self);
    installation = {u"Suite", u"1.0", FileOf(self).GetParent()};
}

HMODULE OXARLocale::LoadLocalizedRes(HMODULE module) {
    const String language = UserLanguage();
    const FileSystemPath own = FileOf(module);
    const FileSystemPath localized = own.GetParent() / language / own.GetFileName();
    return !language.empty() && FileStat(localized).Exists() ? LoadLibraryW(localized.c_str()) : nullptr;
}

bool OXARLocale::IsRightToLeft() {
    constexpr std::u16string_view kLanguages[] = {u"ar", u"ckb", u"dv", u"fa", u"he",
                                                  u"ps", u"sd",  u"ug", u"ur", u"yi"};
    // Compares whole codes, so an empty language or one that is not listed gives false.
    return std::count(std::begin(kLanguages), std::end(kLanguages), UserLanguage()) != 0;
}

}  // namespace oxar
