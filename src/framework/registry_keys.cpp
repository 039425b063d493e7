/*
 * Sends registry calls to the path that belongs to the current installation. `OnMappedPath`
 * rewrites the path and decides on a second attempt, while the create, open and delete functions
 * only supply the call to make. Deleting a tree builds on these and calls itself with the opened
 * key as root, so the names of subkeys are relative to it.
 */
#include "framework/registry_keys.h"

#include "platform/kernos/settings.h"

namespace oxar {
namespace {

constexpr size_t kLongestPath = 255;

/// Whether `path` is `key` or lies below it, whatever the case.
bool IsBelowKey(std::u16string_view path, std::u16string_view key) {
    return EqualNoCase(path.substr(0, key.size()), key) && (path.size() == key.size() || path[key.size()] == u'\\');
}

template <class Operation>
LSTATUS OnMappedPath(HKEY root, std::u16string_view path, Operation operation) {
    String mapped;
    const bool rewritten = MapRegistryPath(path, mapped);
    const LSTATUS status = operation(root, mapped.c_str());
    // Only a rewritten path is tried again; otherwise the first status stands.
    const bool retry = status != ERROR_SUCCESS && rewritten && root == HKEY_LOCAL_MACHINE;
    return retry ? operation(HKEY_CURRENT_USER, mapped.c_str()) : status;
}

}  // namespace

bool MapRegistryPath(std::u16string_view path, String& mapped) {
    // Set before any early return, so callers can use `mapped` whatever the result. Longer paths
    // are cut without an error.
    mapped = path.substr(0, kLongestPath);
    const std::u16string_view prefix = path.starts_with(u'\\') ? u"\\SOFTWARE\\OXAR" : u"SOFTWARE\\OXAR";
    if (!IsBelowKey(path, prefix)) return false;

    OXARSxS::Installation installation;
    OXARSxS::GetCurrentInstallation(installation);
    const String key = installation.product + installation.version;
    String rewritten = path.substr(0, prefix.size());
    if (!key.empty()) rewritten += u'\\' + key;
    // A path that already names the installation is not rewritten twice. With the product "Desk"
    // and the version "2", "SOFTWARE\OXAR\Tools" becomes "SOFTWARE\OXAR\Desk2\Tools", which would
    // then stay as it is. An empty `key` also ends here.
    if (IsBelowKey(path, rewritten)) return false;

    mapped = rewritten.append(path.substr(prefix.size())).substr(0, kLongestPath);
    return true;
}

LSTATUS CreateRegistryKey(HKEY root, std::u16string_view path, UniqueKey& key) {
    return OnMappedPath(root, path, [&](HKEY parent, const WCHAR* mapped) {
        HKEY created = nullptr;
        const LSTATUS status = RegCreateKeyExW(parent, mapped, 0, u"", REG_OPTION_NON_VOLATILE, KEY_READ | KEY_WRITE,
                                               nullptr, &created, nullptr);
        // Runs on each attempt, so `key` ends up with the outcome of the last one.
        key.reset(created);
        return status;
    });
}

LSTATUS OpenRegistryKey(HKEY root, std::u16string_view path, UniqueKey& key) {
    return OnMappedPath(root, path, [&](HKEY parent, const WCHAR* mapped) {
        HKEY opened = nullptr;
        const LSTATUS status = RegOpenKeyExW(parent, mapped, 0, KEY_ALL_ACCESS, &opened);
        key.reset(opened);
        return status;
    });
}

LSTATUS DeleteRegistryKey(HKEY root, std::u16string_view path) {
    return OnMappedPath(root, path, RegDeleteKeyW);
}

bool DeleteRegistryKeyTree(HKEY root, std::u16string_view path) {
    UniqueKey key;
    if (OpenRegistryKey(root, path, key) != ERROR_SUCCESS) return false;
    for (;;) {
        WCHAR name[MAX_PATH];
        DWORD length = MAX_PATH;
        // The index stays 0 because each pass deletes the first subkey and the next one moves up.
        if (RegEnumKeyExW(key.get(), 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        // A subkey that cannot be deleted would come up again without end. Stopping leaves it in
        // place, so deleting the parent fails below and the caller gets false.
        if (!DeleteRegistryKeyTree(key.get(), {name, length})) break;
    }
    key.reset();
    return DeleteRegistryKey(root, path) == ERROR_SUCCESS;
}

}  // namespace oxar
