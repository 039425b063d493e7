/// Where classes are found: in the servers that lie beside this library, and through the registry.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "oxar/com/runtime.h"

namespace oxar::os {

/// A class of a neighbouring server.
struct ServedClass {
    ClassDescription description;
    DllGetClassObjectFunction* get_class_object = nullptr;

    /// Without the version.
    std::u16string ProgId() const { return std::u16string(description.library) + u'.' + description.name; }
};

/// The first class for which `matches` holds, or null. Servers are loaded as the search reaches them, and stay.
const ServedClass* FindServedClass(const std::function<bool(const ServedClass&)>& matches);

/// In braces and upper case.
std::u16string GuidText(REFGUID guid);

/// The path of a class's key below HKEY_CLASSES_ROOT.
inline std::u16string ClassKey(REFCLSID id) {
    return u"CLSID\\" + GuidText(id);
}

/// The default value of a key below HKEY_CLASSES_ROOT; empty when there is none.
std::u16string RegisteredText(const std::u16string& key);

// The runtime's own classes.
ComPtr<IUnknown> CreateCategoryManager();
ComPtr<IUnknown> CreateFont();
ComPtr<IUnknown> CreatePicture();

}  // namespace oxar::os
