#pragma once

#include "platform/os/handles.h"

namespace oxar {

/// The server's own library; set when it is loaded.
inline HMODULE ModuleHandle = nullptr;

/// Where texts come from: a localized module, or the library itself.
inline HMODULE ResourceModule = nullptr;

}  // namespace oxar
