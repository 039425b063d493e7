#pragma once

#include "framework/unknown.h"

namespace oxar {

/// The base of an object that is never aggregated. Its `ISupportErrorInfo` face serves as its identity.
template <class... Entries>
class SimpleUnknown : public UnknownErrorBase, public CountedObject<ISupportErrorInfo, Entries...> {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        OXAR_CLEAR_OUT(object);
        if (iid == ISupportErrorInfo::kIid && !SupportsErrorInfo(iid)) return E_NOINTERFACE;
        return CountedObject<ISupportErrorInfo, Entries...>::QueryInterface(iid, object);
    }

    HRESULT InterfaceSupportsErrorInfo(REFIID) override { return S_OK; }

    virtual const WCHAR* GetClassName() const { return u"SimpleUnknown"; }

protected:
    SimpleUnknown() { ++LiveObjectCount; }
    ~SimpleUnknown() override { --LiveObjectCount; }
};

}  // namespace oxar
