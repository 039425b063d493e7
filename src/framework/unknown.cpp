#include "framework/unknown.h"

#include <memory>

namespace oxar {

std::atomic<int32_t> LiveObjectCount = 0;

namespace {

/// An interface that is seldom asked for, made on request so that objects need not carry it.
template <class Interface>
class TearOff : public CountedObject<Interface> {
public:
    explicit TearOff(Unknown& owner) : owner_(owner), keep_alive_(owner.AsInnerUnknown()) {}

    HRESULT QueryInterface(REFIID iid, void** object) override { return owner_.InternalQueryInterface(iid, object); }

protected:
    Unknown& owner_;

private:
    ComPtr<IUnknown> keep_alive_;
};

class ClassIDImpl final : public TearOff<IClassID> {
public:
    using TearOff::TearOff;

    HRESULT GetClassID(CLSID* id) override { return owner_.GetClassID(id); }

    HRESULT GetProgID(BSTR* prog_id) override {
        OXAR_CLEAR_OUT(prog_id);
        CLSID id = GUID_NULL;
        if (FAILED(GetClassID(&id)) || id == GUID_NULL) return E_FAIL;
        WCHAR* text = nullptr;
        OXAR_RETURN_IF_FAILED(ProgIDFromCLSID(id, &text));
        const std::unique_ptr<WCHAR, TaskMemoryDeleter> owner(text);
        return CopyOut(text, prog_id);
    }
};

class ErrorInfoImpl final : public TearOff<ISupportErrorInfo> {
public:
    using TearOff::TearOff;

    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }
};

template <class Interface, class Implementation>
HRESULT HandOutTearOff(Unknown& owner, void** object) {
    *object = static_cast<Interface*>(new (std::nothrow) Implementation(owner));
    return *object ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

Unknown::Unknown(IUnknown* outer) : controlling_(outer ? outer : AsInnerUnknown()) {
    ++LiveObjectCount;
}

Unknown::~Unknown() {
    --LiveObjectCount;
}

// The one place that relies on the two tables beginning alike. It stays out of line, so that no optimiser sees
// the object's C++ type behind the pointer.
[[gnu::noinline]] IUnknown* Unknown::AsInnerUnknown() {
    return reinterpret_cast<IUnknown*>(static_cast<IOXARInternalUnknown*>(this));
}

HRESULT Unknown::InternalQueryInterface(REFIID iid, void** object) {
    OXAR_CLEAR_OUT(object);
    if (iid == IUnknown::kIid) {
        InternalAddRef();
        *object = AsInnerUnknown();
        return S_OK;
    }
    if (iid == ISupportErrorInfo::kIid && SupportsErrorInfo(iid)) {
        return HandOutTearOff<ISupportErrorInfo, ErrorInfoImpl>(*this, object);
    }
    if (iid == IClassID::kIid) return HandOutTearOff<IClassID, ClassIDImpl>(*this, object);
    return E_NOINTERFACE;
}

ULONG Unknown::InternalAddRef() {
    return static_cast<ULONG>(++count_);
}

ULONG Unknown::InternalRelease() {
    const int32_t count = --count_;
    if (count == 0) {
        count_ = 1;  // References taken and dropped during teardown must not start a second one.
        FinalRelease();
        delete this;
    }
    return static_cast<ULONG>(count);
}

}  // namespace oxar
