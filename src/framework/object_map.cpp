/*
 * Serves class factories from a table and decides whether the library may be unloaded. A client's
 * request finds an entry by class id, whose factory then builds the object. Server locks and the
 * unload test share LiveObjectCount.
 */
#include "framework/object_map.h"

namespace oxar {

HRESULT ClassFactoryBase::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // Under COM's aggregation rules the outer object must receive the inner object's own IUnknown,
    // so no other interface may be asked for.
    if (outer && iid != IUnknown::kIid) return CLASS_E_NOAGGREGATION;
    return Guarded([&] {
        // Adopt takes over the new object's first reference, so a failed query destroys the object
        // on return.
        const auto inner = ComPtr<IUnknown>::Adopt(Build(outer)->AsInnerUnknown());
        return inner->QueryInterface(iid, object);
    });
}

HRESULT ClassFactoryBase::LockServer(BOOL lock) {
    LiveObjectCount += lock ? 1 : -1;
    return S_OK;
}

ObjectMapEntries Concatenate(std::initializer_list<ObjectMapEntries> lists) {
    ObjectMapEntries all;
    for (const ObjectMapEntries& list : lists) all.insert(all.end(), list.begin(), list.end());
    return all;
}

ObjectMap::ObjectMap(const WCHAR* library, ObjectMapEntries entries) : entries_(std::move(entries)) {
    for (ObjectMapEntry& entry : entries_) {
        // Entries given a prefix by InLibrary keep it.
        if (!entry.library) entry.library = library;
    }
}

HRESULT ObjectMap::GetObjectMapClassObject(REFCLSID id, REFIID iid, void** factory) const {
    for (const ObjectMapEntry& entry : entries_) {
        if (!entry.is_category && *entry.id == id) return entry.factory->QueryInterface(iid, factory);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT ObjectMap::CanUnloadModule() const {
    for (const ObjectMapEntry& entry : entries_) {
        if (!entry.wants_unload_notice) continue;
        // Notices go out before the count is read, since dropping cached objects may bring it to
        // zero.
        if (const auto notice = entry.factory.As<IUnloadNotice>()) notice->PrepareToUnload();
    }
    return LiveObjectCount > 0 ? S_FALSE : S_OK;
}

HRESULT ObjectMap::DescribeClass(uint32_t index, ClassDescription* description) const {
    OXAR_CLEAR_OUT(description);
    return index < entries_.size() ? CopyOut(entries_[index], description) : S_FALSE;
}

}  // namespace oxar
