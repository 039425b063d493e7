/// Registry access for self-registration. Paths under SOFTWARE\OXAR go to the current installation's own key.
#pragma once

#include "platform/kernos/string.h"
#include "platform/os/registry.h"

namespace oxar {

/// True when `mapped` differs from `path`.
bool MapRegistryPath(std::u16string_view path, String& mapped);

// When one of these fails on a mapped path of the machine, it is tried again for the user.
LSTATUS CreateRegistryKey(HKEY root, std::u16string_view path, UniqueKey& key);
LSTATUS OpenRegistryKey(HKEY root, std::u16string_view path, UniqueKey& key);
LSTATUS DeleteRegistryKey(HKEY root, std::u16string_view path);

/// Deletes a key with all that lies below it.
bool DeleteRegistryKeyTree(HKEY root, std::u16string_view path);

}  // namespace oxar
