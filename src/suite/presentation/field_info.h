/*
 * Declares the display settings of a single field, an alias and a number format, and an ordered
 * set that files such settings under field names. The name belongs to the set's entry and not to
 * the info itself, so one info can be added under several names.
 */
#pragma once

#include "framework/kx_clone.h"
#include "platform/lamina/field_infos.h"

namespace oxar::suite {

class FieldInfo final : public Implements<KXClone, IFieldInfo> {
public:
    OXAR_CLASS(FieldInfo, CLSID_FieldInfo);
    using Implements::Implements;

    HRESULT GetAlias(BSTR* alias) override { return CopyOut(alias_, alias); }
    HRESULT SetAlias(BSTR alias) override { return Store(alias_, alias); }
    HRESULT GetNumberFormat(INumberFormat** format) override { return format_.CopyTo(format); }
    HRESULT SetNumberFormat(INumberFormat* format) override { return Store(format_, format); }

    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

private:
    std::u16string alias_;
    // Stays null until a format is set, so a field need not have one.
    ComPtr<INumberFormat> format_;
};

class FieldInfoSet final : public Implements<Unknown, IFieldInfoSet> {
public:
    OXAR_CLASS(FieldInfoSet, CLSID_FieldInfoSet);
    using Implements::Implements;

    HRESULT GetCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(entries_.size()), count); }
    // Positions from 0 to the count less one are valid here and in GetName; others give
    // E_INVALIDARG.
    HRESULT GetInfo(int32_t index, IFieldInfo** info) override;
    HRESULT GetName(int32_t index, BSTR* name) override;
    HRESULT Add(BSTR name, IFieldInfo* info) override;
    HRESULT RemoveAll() override { return Store(entries_, FieldInfoList()); }
    HRESULT Find(BSTR name, IFieldInfo** info) override;
    HRESULT Remove(BSTR name) override;

private:
    FieldInfoList::iterator EntryNamed(BSTR name);

    // Holds references to the infos, so a change made through an info that Find returned shows in
    // the set.
    FieldInfoList entries_;
};

}  // namespace oxar::suite
