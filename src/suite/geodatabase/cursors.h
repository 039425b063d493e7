#pragma once

#include "suite/geodatabase/row.h"

namespace oxar::suite::data {

/// A cursor that can do nothing yet: each kind overrides what it is for. It is a feature cursor when its fields
/// include a shape.
class Cursor : public Implements<Unknown, IFeatureCursor, Inherited<ICursor>> {
public:
    OXAR_CLASS_NAME(Cursor);
    Cursor(IFields* fields, bool has_shapes) : fields_(fields), has_shapes_(has_shapes) {}

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;

    HRESULT GetFields(IFields** fields) final { return fields_.CopyTo(fields); }
    HRESULT FindField(BSTR name, int32_t* index) final { return fields_->FindField(name, index); }
    HRESULT NextRow(IRow** row) override;
    HRESULT NextFeature(IFeature** feature) final;
    HRESULT InsertRow(IRow* buffer, VARIANT* id) override;
    HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* id) final { return InsertRow(buffer, id); }
    HRESULT UpdateRow(IRow* row) override;
    HRESULT DeleteRow() override;
    HRESULT Flush() override { return S_OK; }

private:
    ComPtr<IFields> fields_;
    bool has_shapes_;
};

class SearchCursor : public Cursor {
public:
    SearchCursor(Table& table, Query query, bool recycling);

    HRESULT NextRow(IRow** row) override;

protected:
    /// Of the row last handed out.
    int32_t CurrentId() const { return row_ ? row_->Id() : kNoId; }

private:
    ComPtr<Table> table_;
    SchemaPtr schema_;
    ComPtr<ISpatialReference> output_reference_;
    std::unique_ptr<RecordReader> reader_;
    bool recycling_;
    ComPtr<Row> row_;
};

/// Its changes are committed by a flush, or when it is released.
class UpdateCursor final : public SearchCursor {
public:
    UpdateCursor(Table& table, RecordWriter& writer, Query query, bool recycling)
        : SearchCursor(table, query, recycling), writer_(writer), query_(std::move(query)) {}

    HRESULT UpdateRow(IRow* row) override;
    HRESULT DeleteRow() override;
    HRESULT Flush() override;

private:
    void FinalRelease() override { Flush(); }
    int32_t RequireCurrentId() const;

    RecordWriter& writer_;
    Query query_;
};

class InsertCursor final : public Cursor {
public:
    InsertCursor(Table& table, bool buffered);

    HRESULT InsertRow(IRow* buffer, VARIANT* id) override;
    HRESULT Flush() override;

private:
    void FinalRelease() override { Flush(); }

    ComPtr<Table> table_;
    RecordWriter& writer_;
    bool buffered_;
};

}  // namespace oxar::suite::data
