/// Ways to give a real object one more face, or to step in where the map creates one.
#pragma once

#include <functional>
#include <new>

#include "support/testing.h"

namespace oxar::test {

/// An object of a real class that also answers `Faces`, in place of its own where it has them.
template <class... Faces>
class Extended : public CountedObject<Faces...> {
public:
    explicit Extended(REFCLSID id) {
        EXPECT_OK(CoCreateInstance(id, this->AsUnknown(), CLSCTX_ALL, IUnknown::kIid, real_.PutVoid()));
    }
    ~Extended() override {
        this->AddRef();  // The real object may still count itself as it goes.
        real_.Reset();
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (CountedObject<Faces...>::QueryInterface(iid, object) == S_OK) return S_OK;
        return real_ ? real_->QueryInterface(iid, object) : E_NOINTERFACE;
    }

protected:
    /// A face of the real object, for passing a call on. It counts the whole object, so it is not to be kept.
    template <class Face>
    ComPtr<Face> Real() const {
        ComPtr<Face> face;
        if (real_) real_->QueryInterface(Face::kIid, face.PutVoid());
        return face;
    }

private:
    ComPtr<IUnknown> real_;
};

/// An object of a real class that runs out of memory when it is asked for `Face`.
template <class Face>
class Exhausted final : public Extended<IUnknown> {
public:
    using Extended::Extended;

    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (iid == Face::kIid) throw std::bad_alloc();
        return Extended::QueryInterface(iid, object);
    }
};

/// While it lives, `make` supplies the objects of a class. Without it, or when it gives null, they cannot be made.
class ReplacedClass {
public:
    using Maker = std::function<ComPtr<IUnknown>()>;

    explicit ReplacedClass(REFCLSID id, Maker make = {}) {
        CoRegisterClassObject(id, Make<Factory>(std::move(make)), CLSCTX_ALL, REGCLS_MULTIPLEUSE, &cookie_);
    }
    ReplacedClass(const ReplacedClass&) = delete;
    ReplacedClass& operator=(const ReplacedClass&) = delete;
    ~ReplacedClass() { CoRevokeClassObject(cookie_); }

private:
    struct Factory final : CountedObject<IClassFactory> {
        explicit Factory(Maker maker) : make(std::move(maker)) {}
        HRESULT CreateInstance(IUnknown*, REFIID iid, void** object) override {
            const auto made = make ? make() : nullptr;
            return made ? made->QueryInterface(iid, object) : E_OUTOFMEMORY;
        }
        HRESULT LockServer(BOOL) override { return S_OK; }

        Maker make;
    };

    DWORD cookie_ = 0;
};

}  // namespace oxar::test
