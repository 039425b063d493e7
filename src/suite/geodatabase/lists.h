#pragma once

#include <vector>

#include "framework/unknown.h"
#include "oxar/suite/versions.h"
#include "oxar/suite/workspaces.h"

namespace oxar::suite::data {

class NameList final : public Implements<Unknown, INameList> {
public:
    OXAR_CLASS(NameList, CLSID_NameList);
    using Implements::Implements;

    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(names_.size()), count); }
    HRESULT GetItem(int32_t index, BSTR* name) override {
        OXAR_CLEAR_OUT(name);
        return index >= 0 && index < std::ssize(names_) ? CopyOut(names_[index], name) : E_INVALIDARG;
    }
    HRESULT Add(BSTR name) override {
        return Guarded([&] { return Store(names_.emplace_back(), name); });
    }

private:
    std::vector<std::u16string> names_;
};

class PairList final : public Implements<Unknown, IPairList, IPairListEdit> {
public:
    OXAR_CLASS(PairList, CLSID_PairList);
    using Implements::Implements;

    HRESULT Next(IUnknown** old_object, IUnknown** new_object) override {
        OXAR_CLEAR_OUT(old_object);
        OXAR_CLEAR_OUT(new_object);
        if (position_ >= pairs_.size()) return S_FALSE;
        const Pair& pair = pairs_[position_++];
        pair.first.CopyTo(old_object);
        return pair.second.CopyTo(new_object);
    }
    HRESULT Reset() override { return Store(position_, 0U); }
    HRESULT Add(IUnknown* old_object, IUnknown* new_object) override {
        return Guarded([&] { return Store(pairs_.emplace_back(), Pair(old_object, new_object)); });
    }
    HRESULT Clear() override {
        pairs_.clear();
        return Reset();
    }

private:
    using Pair = std::pair<ComPtr<IUnknown>, ComPtr<IUnknown>>;

    std::vector<Pair> pairs_;
    size_t position_ = 0;
};

}  // namespace oxar::suite::data
