#pragma once

#include <memory>
#include <vector>

#include "framework/unknown.h"
#include "oxar/suite/geodatabase.h"

namespace oxar::suite::data {

/// Reads the rows once and holds them in memory. It uses only the table's public interface, since that may be a
/// layer's.
class TableSort final : public Implements<Unknown, ITableSort> {
public:
    OXAR_CLASS(TableSort, CLSID_TableSort);
    using Implements::Implements;

    HRESULT SetTable(ITable* table) override { return Store(table_, table); }
    HRESULT SetFields(BSTR fields) override { return Store(key_fields_, fields); }
    HRESULT SetAscending(BSTR field, VARIANT_BOOL ascending) override;
    HRESULT SetSelectionSet(ISelectionSet* selection) override { return Store(selection_, selection); }
    HRESULT Sort(ITrackCancel* tracker) override;
    HRESULT GetRows(ICursor** cursor) override;

private:
    struct Key {
        int32_t field;
        bool descending;
    };

    std::vector<Key> FindKeys(ICursor* cursor) const;

    ComPtr<ITable> table_;
    ComPtr<ISelectionSet> selection_;
    std::u16string key_fields_;
    std::vector<std::string> descending_;

    /// The outcome of the last sort.
    std::shared_ptr<const std::vector<ComPtr<IRow>>> rows_;
    ComPtr<IFields> fields_;
    bool has_shapes_ = false;
};

}  // namespace oxar::suite::data
