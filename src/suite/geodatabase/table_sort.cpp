#include "suite/geodatabase/table_sort.h"

#include <algorithm>
#include <cmath>

#include "oxar/suite/cancel.h"
#include "suite/geodatabase/cursors.h"

namespace oxar::suite::data {
namespace {

using Rows = std::vector<ComPtr<IRow>>;

class SortedCursor final : public Cursor {
public:
    SortedCursor(IFields* fields, bool has_shapes, std::shared_ptr<const Rows> rows)
        : Cursor(fields, has_shapes), rows_(std::move(rows)) {}

    HRESULT NextRow(IRow** row) override {
        OXAR_CLEAR_OUT(row);
        return position_ < rows_->size() ? (*rows_)[position_++].CopyTo(row) : S_FALSE;
    }

private:
    std::shared_ptr<const Rows> rows_;
    size_t position_ = 0;
};

struct Entry {
    ComPtr<IRow> row;
    std::vector<Value> key;
};

/// Not-a-number has no place in an order, so it counts as null.
Value KeyValue(IRow* row, int32_t field) {
    Variant variant;
    Check(row->GetValue(field, variant.Put()));
    return variant.vt == VT_R8 && std::isnan(variant.dblVal) ? Value() : ToValue(variant);
}

}  // namespace

HRESULT TableSort::SetAscending(BSTR field, VARIANT_BOOL ascending) {
    return Reported([&] {
        std::erase_if(descending_, [&](const std::string& name) { return SameName(name, Utf8(field)); });
        if (!ascending) descending_.push_back(Utf8(field));
    });
}

std::vector<TableSort::Key> TableSort::FindKeys(ICursor* cursor) const {
    std::vector<Key> keys;
    for (const std::string& name : SplitNames(ToUtf8(key_fields_))) {
        const int32_t field = Get(cursor, &ICursor::FindField, ToBString(name));
        if (field < 0) Fail("there is no field " + Quoted(name) + " to sort by", E_INVALIDARG);
        const auto is_this = [&](const std::string& other) { return SameName(name, other); };
        keys.push_back({field, std::any_of(descending_.begin(), descending_.end(), is_this)});
    }
    if (keys.empty()) Fail("no field to sort by was given", E_INVALIDARG);
    return keys;
}

HRESULT TableSort::Sort(ITrackCancel* tracker) {
    rows_.reset();
    return Reported([&] {
        if (!table_ && !selection_) Fail("no table to sort was given", E_UNEXPECTED);
        ComPtr<ICursor> cursor;
        Check(selection_ ? selection_->Search(nullptr, VARIANT_FALSE, cursor.Put())
                         : table_->Search(nullptr, VARIANT_FALSE, cursor.Put()));
        const std::vector<Key> keys = FindKeys(cursor);

        std::vector<Entry> entries;
        for (ComPtr<IRow> row; Check(cursor->NextRow(row.Put())), row;) {
            if (VARIANT_BOOL go_on = VARIANT_TRUE; tracker && tracker->CheckContinue(&go_on) != S_OK) return E_ABORT;
            Entry& entry = entries.emplace_back(Entry{row, {}});
            for (const Key& key : keys) entry.key.push_back(KeyValue(row, key.field));
        }
        std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
            for (size_t i = 0; i < keys.size(); ++i) {
                if (a.key[i] != b.key[i]) return (a.key[i] < b.key[i]) != keys[i].descending;
            }
            return false;
        });

        auto rows = std::make_shared<Rows>();
        for (Entry& entry : entries) rows->push_back(std::move(entry.row));
        rows_ = std::move(rows);
        fields_ = Get(cursor, &ICursor::GetFields);
        has_shapes_ = Supports<IFeatureCursor>(cursor);
        return S_OK;
    });
}

HRESULT TableSort::GetRows(ICursor** cursor) {
    return HandOut(cursor, [&] {
        if (!rows_) Fail("the rows have not been sorted", E_UNEXPECTED);
        return Make<SortedCursor>(fields_, has_shapes_, rows_);
    });
}

}  // namespace oxar::suite::data
