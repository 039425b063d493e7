/// A server's entries under HKEY_CLASSES_ROOT.
#pragma once

#include "framework/object_map.h"

namespace oxar {

/// Writes each class's ProgIDs, server, type library and categories, in place of any earlier registration.
/// Stops at the first class that fails.
HRESULT RegisterObjectMap(const ObjectMap& map, REFGUID type_library);

/// Classes that are not registered are no failure.
HRESULT UnregisterObjectMap(const ObjectMap& map);

}  // namespace oxar
