/// Saving and loading the objects that a host attaches to a layer or table.
#pragma once

#include <vector>

#include "oxar/com/persistence.h"

namespace oxar {

using ExtensionList = std::vector<ComPtr<IUnknown>>;

class ExtensionHelper {
public:
    /// Extensions that cannot persist themselves are left out.
    static HRESULT SaveExtensions(const ExtensionList& extensions, IStream* stream, BOOL clear_dirty);
    /// Replaces the list. An extension whose class is not installed is left out.
    static HRESULT LoadExtensions(ExtensionList& extensions, IStream* stream);
};

}  // namespace oxar
