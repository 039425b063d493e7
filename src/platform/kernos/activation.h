/// Creating objects, one by one or by component category.
#pragma once

#include "oxar/com/ole.h"
#include "oxar/com/runtime.h"

namespace oxar {

/// `CoCreateInstance`, for which no exception of a server is more than a failure.
HRESULT KxCreateInstance(REFCLSID id, IUnknown* outer, DWORD context, REFIID iid, void** object);

/// Walks the classes of a component category, in the order in which their servers list them.
class CategoryMgr {
public:
    explicit CategoryMgr(const CATID& category);

    /// Creates the next class that can be created and has the interface; false at the end.
    bool CreateNext(REFIID iid, void** object);

    /// Null at the end.
    template <class Interface>
    ComPtr<Interface> CreateNext() {
        ComPtr<Interface> object;
        CreateNext(Interface::kIid, object.PutVoid());
        return object;
    }

private:
    ComPtr<IEnumGUID> classes_;
};

}  // namespace oxar
