/// The base of the small objects that layers and labels are made of.
#pragma once

#include <vector>

#include "framework/kx_clone.h"
#include "platform/kernos/streams.h"
#include "suite/symbols/stream_fields.h"

namespace oxar::suite {

/// Persists and clones the members that the class lists once, in `void Describe(auto& fields) { fields(a_, b_); }`.
template <class Class, class... Faces>
class PlainObject : public Implements<KXClone, Faces...> {
public:
    explicit PlainObject(IUnknown* outer = nullptr) : PlainObject::Implements(outer) {}

    HRESULT Save(IStream* stream, BOOL clear_dirty) override {
        StreamWriter out(stream, clear_dirty);
        const auto write = [&](const auto&... members) { out.Write(kStreamVersion, members...); };
        static_cast<Class*>(this)->Describe(write);
        return out.Result();
    }

    HRESULT Load(IStream* stream) override {
        StreamReader in(stream);
        in.ReadVersion(kStreamVersion);
        const auto read = [&](auto&... members) { in.Read(members...); };
        static_cast<Class*>(this)->Describe(read);
        return in.Ok() ? Loaded() : in.Result();
    }

    HRESULT GetSizeMax(uint64_t* size) override { return MeasureSavedSize(this, size); }

protected:
    /// Checks what was read, and rebuilds what follows from it.
    virtual HRESULT Loaded() { return S_OK; }

private:
    static constexpr int16_t kStreamVersion = 1;
};

template <class Item>
bool HasIndex(const std::vector<Item>& items, int32_t index) {
    return index >= 0 && index < std::ssize(items);
}

/// The body of a list's count getter.
template <class Item>
HRESULT CopyCountOut(const std::vector<Item>& items, int32_t* count) {
    return CopyOut(static_cast<int32_t>(items.size()), count);
}

/// The body of a list's item getter.
template <class Item, class Out>
HRESULT CopyItemOut(const std::vector<Item>& items, int32_t index, Out* item) {
    OXAR_CLEAR_OUT(item);
    return HasIndex(items, index) ? CopyOut(items[index], item) : E_INVALIDARG;
}

/// A position outside the list appends.
template <class Item>
void InsertAt(std::vector<Item>& items, int32_t position, std::type_identity_t<Item> item) {
    items.insert(HasIndex(items, position) ? items.begin() + position : items.end(), std::move(item));
}

}  // namespace oxar::suite
