/*
 * Implements the registry calls on a map of keys, which ReadRegistry and ChangeRegistry pass to a
 * callback. The map is sorted by the upper-case full path, so that lookups ignore case and a key's
 * descendants follow one another; the entries keep the spelling for display. A handle holds a path
 * and no reference into the map, so each call looks its key up again and a handle may outlive its
 * key. Root handles are fixed values with no object behind them.
 */
#include "platform/os/registry.h"

#include <algorithm>

#include "platform/os/kernel/posix.h"
#include "platform/os/kernel/registry_file.h"

using namespace oxar;
using namespace oxar::os;

struct RegistryKeyHandle {
    std::u16string path;
    DWORD access;
};

namespace {

constexpr WCHAR kSeparator = u'\\';
// The one right that is checked, in RegSetValueExW; other calls ignore the access that a handle
// was opened with.
constexpr DWORD kSetValueAccess = 2;

/// Null for a key that is no root.
const WCHAR* RootName(HKEY key) {
    if (key == HKEY_CLASSES_ROOT) return u"HKEY_CLASSES_ROOT";
    if (key == HKEY_CURRENT_USER) return u"HKEY_CURRENT_USER";
    if (key == HKEY_LOCAL_MACHINE) return u"HKEY_LOCAL_MACHINE";
    return nullptr;
}

/// The full path of a key or of one below it, without empty elements.
std::u16string PathOf(HKEY key, const WCHAR* below = nullptr) {
    // A root does not point to a RegistryKeyHandle, so RootName has to be asked before key->path
    // is read.
    std::u16string path = RootName(key) ? RootName(key) : key->path;
    for (std::u16string_view rest = below ? below : u""; !rest.empty();) {
        const std::u16string_view element = rest.substr(0, rest.find(kSeparator));
        if (!element.empty()) (path += kSeparator) += element;
        // Skips the separator too; the last element may have none, hence the minimum. Below a
        // root, "A\\B" with its doubled separator yields the elements A and B.
        rest.remove_prefix(std::min(rest.size(), element.size() + 1));
    }
    return path;
}

bool Exists(const RegistryKeys& keys, const std::u16string& path) {
    // A path without a separator is a root, which exists even without an entry in the map.
    return path.find(kSeparator) == path.npos || keys.contains(UpperCase(path));
}

/// Empty when the key has no more than `index` subkeys.
std::u16string SubkeyName(const RegistryKeys& keys, const std::u16string& path, DWORD index) {
    // The closing separator keeps siblings out: "A\BC" is not below "A\B".
    const std::u16string prefix = UpperCase(path) + kSeparator;
    for (auto key = keys.lower_bound(prefix); key != keys.end() && key->first.starts_with(prefix); ++key) {
        const bool is_child = key->first.find(kSeparator, prefix.size()) == prefix.npos;
        // Deeper descendants do not use up the index, as it is lowered for direct children alone.
        // The name can be cut from the original spelling because UpperCase keeps the length.
        if (is_child && index-- == 0) return key->second.path.substr(prefix.size());
    }
    return {};
}

void AddWithParents(RegistryKeys& keys, const std::u16string& path) {
    // For "ROOT\A\B" this adds "ROOT\A" and then the whole path, where the search ends at npos.
    // The root gets no entry, and keys that exist keep their spelling and values.
    for (size_t end = path.find(kSeparator); end != path.npos;) {
        end = path.find(kSeparator, end + 1);
        keys.try_emplace(UpperCase(path.substr(0, end)), RegistryKey{path.substr(0, end), {}});
    }
}

}  // namespace

LSTATUS RegOpenKeyExW(HKEY parent, const WCHAR* path, DWORD /*options*/, DWORD access, HKEY* key) {
    if (!key) return ERROR_INVALID_PARAMETER;
    *key = nullptr;
    if (!parent) return ERROR_INVALID_HANDLE;
    const std::u16string full_path = PathOf(parent, path);
    return ReadRegistry([&](const RegistryKeys& keys) {
        if (!Exists(keys, full_path)) return ERROR_FILE_NOT_FOUND;
        *key = new RegistryKeyHandle{full_path, access};
        return ERROR_SUCCESS;
    });
}

LSTATUS RegCreateKeyExW(HKEY parent, const WCHAR* path, DWORD /*reserved*/, const WCHAR* /*key_class*/, DWORD options,
                        DWORD access, const void* /*security*/, HKEY* key, DWORD* disposition) {
    const LSTATUS opened = RegOpenKeyExW(parent, path, options, access, key);
    if (disposition) *disposition = opened == ERROR_SUCCESS ? REG_OPENED_EXISTING_KEY : REG_CREATED_NEW_KEY;
    // Only a missing key goes on to be created. A null `key` has been turned away by now, so it
    // can be written below.
    if (opened != ERROR_FILE_NOT_FOUND) return opened;

    const std::u16string full_path = PathOf(parent, path);
    // The registry is not locked between the opening and this change; if someone else adds the key
    // meanwhile, its values stay.
    const LSTATUS created = ChangeRegistry([&](RegistryKeys& keys) {
        AddWithParents(keys, full_path);
        return ERROR_SUCCESS;
    });
    if (created == ERROR_SUCCESS) *key = new RegistryKeyHandle{full_path, access};
    return created;
}

LSTATUS RegCloseKey(HKEY key) {
    if (!key) return ERROR_INVALID_HANDLE;
    // Only handles that an opening or a creation allocated may be deleted.
    if (!RootName(key)) delete key;
    return ERROR_SUCCESS;
}

LSTATUS RegDeleteKeyW(HKEY parent, const WCHAR* path) {
    if (!parent) return ERROR_INVALID_HANDLE;
    const std::u16string full_path = PathOf(parent, path);
    return ChangeRegistry([&](RegistryKeys& keys) {
        // A key with subkeys is refused, as its descendants would be left without a parent. The
        // key's values go with it.
        if (!SubkeyName(keys, full_path, 0).empty()) return ERROR_ACCESS_DENIED;
        return keys.erase(UpperCase(full_path)) != 0 ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegEnumKeyExW(HKEY key, DWORD index, WCHAR* name, DWORD* name_length, DWORD* /*reserved*/, WCHAR* /*key_class*/,
                      DWORD* /*class_length*/, FILETIME* /*written*/) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!name || !name_length) return ERROR_INVALID_PARAMETER;
    return ReadRegistry([&](const RegistryKeys& keys) {
        // Counts from the first subkey at each call, so adding or deleting subkeys during an
        // enumeration shifts the indexes.
        const std::u16string subkey = SubkeyName(keys, PathOf(key), index);
        if (subkey.empty()) return ERROR_NO_MORE_ITEMS;
        // On entry the length is the capacity with room for the terminator, on return it is the
        // length without it: a name of 7 units needs 8 and answers 7.
        if (subkey.size() >= *name_length) return ERROR_MORE_DATA;
        *name_length = CopyToBuffer(subkey, name, *name_length);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegSetValueExW(HKEY key, const WCHAR* name, DWORD /*reserved*/, DWORD type, const BYTE* data, DWORD size) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (!data && size > 0) return ERROR_INVALID_PARAMETER;
    if (!RootName(key) && (key->access & kSetValueAccess) == 0) return ERROR_ACCESS_DENIED;
    const std::u16string path = PathOf(key);
    const RegistryValue value{name ? name : u"", type, {data, data + size}};
    return ChangeRegistry([&](RegistryKeys& keys) {
        // The handle may have outlived its key; writing must not bring a deleted key back.
        if (!Exists(keys, path)) return ERROR_KEY_DELETED;
        // Only a root can lack an entry here, and its first value creates one.
        keys.try_emplace(UpperCase(path), RegistryKey{path, {}}).first->second.values[UpperCase(value.name)] = value;
        return ERROR_SUCCESS;
    });
}

LSTATUS RegQueryValueExW(HKEY key, const WCHAR* name, DWORD* /*reserved*/, DWORD* type, BYTE* data, DWORD* size) {
    if (!key) return ERROR_INVALID_HANDLE;
    if (data && !size) return ERROR_INVALID_PARAMETER;
    return ReadRegistry([&](const RegistryKeys& keys) {
        const auto found_key = keys.find(UpperCase(PathOf(key)));
        // Also the answer for a root on which nothing has been stored.
        if (found_key == keys.end()) return ERROR_FILE_NOT_FOUND;
        const auto found = found_key->second.values.find(UpperCase(name ? name : u""));
        if (found == found_key->second.values.end()) return ERROR_FILE_NOT_FOUND;

        const RegistryValue& value = found->second;
        // The caller's size is swapped for the real one even if the data is not wanted or does not
        // fit: 8 bytes asked for with room for 4 set the size to 8 and answer ERROR_MORE_DATA.
        const DWORD room = size ? std::exchange(*size, static_cast<DWORD>(value.data.size())) : 0;
        if (type) *type = value.type;
        if (data && room < value.data.size()) return ERROR_MORE_DATA;
        if (data) std::copy(value.data.begin(), value.data.end(), data);
        return ERROR_SUCCESS;
    });
}
