/// Copying and comparing objects by persisting them.
#pragma once

#include "framework/unknown.h"
#include "oxar/com/persistence.h"

namespace oxar {

/// `IPersistStream` with a dirty flag, which the derived class sets and clears.
class KXCloneBase : public IPersistStream {
public:
    HRESULT IsDirty() override { return dirty_ ? S_OK : S_FALSE; }

protected:
    bool dirty_ = false;
};

/// Gives a class `IClone` in return for `Load`, `Save` and `GetSizeMax`: two objects are equal when they save the
/// same bytes.
class KXClone : public Implements<Unknown, Mixin<KXCloneBase>, Inherited<IPersistStream>, Inherited<IPersist>, IClone> {
public:
    OXAR_CLASS_NAME(KXClone);
    using Implements::Implements;

    HRESULT GetClassID(CLSID* id) override = 0;

    HRESULT Clone(IClone** copy) override { return DuplicateViaStream(copy); }
    HRESULT Assign(IClone* source) override { return CopyFromViaStream(source); }
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override { return CompareViaStreams(other, equal); }
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override { return CompareIdentity(other, identical); }

protected:
    HRESULT DuplicateViaStream(IClone** copy);
    /// E_FAIL for a source of another class.
    HRESULT CopyFromViaStream(IClone* source);
    HRESULT CompareViaStreams(IClone* other, VARIANT_BOOL* equal);
    /// S_FALSE for another object.
    HRESULT CompareIdentity(IClone* other, VARIANT_BOOL* identical);
};

/// A copy of any object that can persist itself. Unlike cloning, this clears the source's dirty flag.
HRESULT CloneViaMemoryStream(IUnknown* source, IUnknown** copy);

}  // namespace oxar
