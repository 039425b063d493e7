/// A server's table of creatable classes.
#pragma once

#include <span>
#include <vector>

#include "framework/unknown.h"

namespace oxar {

/// A factory is no `Unknown`: references to it do not keep the server loaded, locks do.
class ClassFactoryBase : public CountedObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) final;
    HRESULT LockServer(BOOL lock) final;

private:
    virtual Unknown* Build(IUnknown* outer) const = 0;
};

template <class Class>
class ClassFactory final : public ClassFactoryBase {
    Unknown* Build(IUnknown* outer) const override { return new Class(outer); }
};

/// Lets a factory drop what it caches before the server is asked whether it can be unloaded.
struct IUnloadNotice : IUnknown {
    OXAR_INTERFACE_ID("932AB930-A190-11D1-8467-0000F875B9C6");

    virtual HRESULT PrepareToUnload() = 0;  // 3
};

enum class ThreadingModel : int32_t { Apartment, Free, Both };

struct ObjectMapEntry : ClassDescription {
    ComPtr<IClassFactory> factory;
    bool wants_unload_notice = false;
    /// The class of an error lookup service to register with this one.
    const CLSID* extended_errors = nullptr;
    ThreadingModel threading_model = ThreadingModel::Apartment;
    /// The entry describes its first category instead of a class.
    bool is_category = false;

    /// Gives the class's ProgIDs another prefix than the server's.
    ObjectMapEntry InLibrary(const WCHAR* prefix) && {
        library = prefix;
        return std::move(*this);
    }
};

/// The entry of a class declared with `OXAR_CLASS`, with the categories (named constants) that it implements.
template <class Class, class... Categories>
ObjectMapEntry Entry(const Categories&... categories) {
    return {{&Class::kClassId, nullptr, Class::kClassName, {&categories...}}, Make<ClassFactory<Class>>()};
}

using ObjectMapEntries = std::vector<ObjectMapEntry>;

ObjectMapEntries Concatenate(std::initializer_list<ObjectMapEntries> lists);

/// The bodies of a server's exports. Entries are searched, registered and unregistered in their order.
class ObjectMap {
public:
    ObjectMap(const WCHAR* library, ObjectMapEntries entries);

    std::span<const ObjectMapEntry> Entries() const { return entries_; }

    HRESULT GetObjectMapClassObject(REFCLSID id, REFIID iid, void** factory) const;
    HRESULT CanUnloadModule() const;
    HRESULT DescribeClass(uint32_t index, ClassDescription* description) const;

private:
    ObjectMapEntries entries_;
};

}  // namespace oxar
