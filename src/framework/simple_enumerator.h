#pragma once

#include <vector>

#include "framework/unknown.h"

namespace oxar {

/// Walks a snapshot of a list, one item at a time. It keeps its items alive, and its owner when it is given one.
template <class EnumInterface>
class SimpleEnumerator final : public Implements<Unknown, EnumInterface> {
    using Held = decltype(NextItem(static_cast<EnumInterface*>(nullptr)));
    using Item = decltype(Held().Get());

public:
    OXAR_CLASS_NAME(ENUM_TYPE);

    template <class Items>
    explicit SimpleEnumerator(const Items& items, IUnknown* owner = nullptr)
        : owner_(owner), snapshot_(std::begin(items), std::end(items)) {}

    HRESULT Next(Item* item) override {
        OXAR_CLEAR_OUT(item);
        return position_ < snapshot_.size() ? snapshot_[position_++].CopyTo(item) : S_FALSE;
    }

    HRESULT Reset() override { return Store(position_, 0U); }

private:
    ComPtr<IUnknown> owner_;
    size_t position_ = 0;
    std::vector<Held> snapshot_;
};

/// The body of a method that hands out a list: any range of pointers or `ComPtr`s.
template <class EnumInterface, class Items>
HRESULT EnumerateSnapshot(const Items& items, EnumInterface** out, IUnknown* owner = nullptr) {
    OXAR_CLEAR_OUT(out);
    return Guarded([&] { return Make<SimpleEnumerator<EnumInterface>>(items, owner).CopyTo(out); });
}

}  // namespace oxar
