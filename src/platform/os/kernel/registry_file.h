/// The file that holds the registry.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/os/registry.h"

namespace oxar::os {

struct RegistryValue {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

struct RegistryKey {
    std::u16string path;                             ///< With its root, as it was first written.
    std::map<std::u16string, RegistryValue> values;  ///< By upper-case name.
};

/// By upper-case path.
using RegistryKeys = std::map<std::u16string, RegistryKey>;

/// Shows the keys as they are now, and answers what `look` answers.
LSTATUS ReadRegistry(const std::function<LSTATUS(const RegistryKeys&)>& look);

/// Stores the keys when `change` succeeds. No other thread or process changes them meanwhile.
LSTATUS ChangeRegistry(const std::function<LSTATUS(RegistryKeys&)>& change);

}  // namespace oxar::os
