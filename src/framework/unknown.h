/// The object model that every class of a server builds on.
#pragma once

#include <atomic>

#include "oxar/com/interface_list.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/com/scope.h"

/// Names a creatable class and gives it its identifier, for `IClassID`, `IPersist` and the object map.
#define OXAR_CLASS(name, id)                   \
    OXAR_CLASS_NAME(name);                     \
    HRESULT GetClassID(CLSID* out) override {  \
        return ::oxar::CopyOut(kClassId, out); \
    }                                          \
    static constexpr const CLSID& kClassId = id

/// Names a class that has no identifier.
#define OXAR_CLASS_NAME(name)                    \
    const WCHAR* GetClassName() const override { \
        return kClassName;                       \
    }                                            \
    static constexpr const WCHAR* kClassName = u"" #name

namespace oxar {

/// This server's living objects and locks. It may be unloaded when there are none.
extern std::atomic<int32_t> LiveObjectCount;

/// An object's non-delegating unknown. Its table begins like `IUnknown`'s and is handed out as one; the names
/// differ because the object's interfaces need other bodies for the same three methods.
struct IOXARInternalUnknown {
    virtual HRESULT InternalQueryInterface(REFIID iid, void** object) = 0;
    virtual ULONG InternalAddRef() = 0;
    virtual ULONG InternalRelease() = 0;
    virtual const WCHAR* GetClassName() const = 0;
    virtual ~IOXARInternalUnknown() = default;
    virtual HRESULT GetClassID(CLSID* id) = 0;
    /// Runs when the count reaches zero, while the object is still whole.
    virtual void FinalRelease() = 0;
};

/// Lets a class claim `ISupportErrorInfo`.
class UnknownErrorBase {
protected:
    ~UnknownErrorBase() = default;
    virtual bool SupportsErrorInfo(REFIID) const { return false; }
};

/// Counting, aggregation and the end of every interface lookup. Classes add interfaces with `Implements`.
class Unknown : public IOXARInternalUnknown, public UnknownErrorBase {
public:
    /// The count starts at 1. With an `outer` object, the interfaces' `IUnknown` methods go to it.
    explicit Unknown(IUnknown* outer = nullptr);
    Unknown(const Unknown&) = delete;
    Unknown& operator=(const Unknown&) = delete;
    ~Unknown() override;

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;
    ULONG InternalAddRef() final;
    ULONG InternalRelease() final;
    const WCHAR* GetClassName() const override { return u"Unknown"; }
    HRESULT GetClassID(CLSID*) override { return S_OK; }
    void FinalRelease() override {}

    /// The object's COM identity, without a reference: the outer object when it is aggregated.
    IUnknown* AsUnknown() const { return controlling_; }
    /// The non-delegating unknown, without a reference: what an outer object holds.
    IUnknown* AsInnerUnknown();

private:
    IUnknown* controlling_;
    std::atomic<int32_t> count_ = 1;
};

/// `Base`, which is `Unknown` or derives from it, with more interfaces. They are looked up in the order of the list
/// and before those of `Base`. Besides interfaces, the list takes `Inherited` and `Mixin` entries:
///
///     class Bookmark final : public Implements<Unknown, IBookmark, IPersistStream, Inherited<IPersist>> {
///     public:
///         OXAR_CLASS(Bookmark, CLSID_Bookmark);
///         using Implements::Implements;
template <class Base, class... Entries>
class Implements : public Base, public InterfaceList<Entries...> {
public:
    using Base::Base;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return this->AsUnknown()->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return this->AsUnknown()->AddRef(); }
    ULONG Release() override { return this->AsUnknown()->Release(); }

    HRESULT InternalQueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = InterfaceList<Entries...>::FindInterface(iid);
        if (!*object) return Base::InternalQueryInterface(iid, object);
        this->AsUnknown()->AddRef();
        return S_OK;
    }
};

}  // namespace oxar
