#pragma once

#include "oxar/suite/geometry.h"
#include "suite/geodatabase/table.h"

namespace oxar::suite::data {

/// A row, a feature or a buffer. It answers the feature's faces only when its table has shapes.
class Row final : public Implements<Unknown, IFeature, Inherited<IFeatureBuffer>, Inherited<IRow>, IFeatureRedrawArea> {
public:
    OXAR_CLASS_NAME(Row);

    /// All values start as null. Shapes that are read come out in `output_reference`, when there is one.
    Row(Table& table, SchemaPtr schema, ISpatialReference* output_reference = nullptr);

    /// Becomes the reader's next record; false at its end.
    bool ReadFrom(RecordReader& reader);
    int32_t Id() const { return record_.id; }

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;

    HRESULT GetValue(int32_t index, VARIANT* value) override;
    HRESULT SetValue(int32_t index, VARIANT value) override;
    HRESULT GetFields(IFields** fields) override { return schema_->fields.CopyTo(fields); }
    HRESULT GetObjectId(int32_t* id) override { return CopyOut(record_.id, id); }
    HRESULT GetTable(ITable** table) override { return table_.CopyTo(table); }

    HRESULT SetShape(IGeometry* shape) override;
    HRESULT GetShape(IGeometry** shape) override;
    HRESULT GetShapeCopy(IGeometry** shape) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    HRESULT GetFeatureClass(IFeatureClass** feature_class) override { return table_.CopyTo(feature_class); }

    // The accumulator is the component's; all that a feature does is hold it.
    HRESULT SetInvalidArea(IInvalidArea* area) override {
        return Store(invalid_area_, reinterpret_cast<IUnknown*>(area));
    }
    HRESULT GetInvalidArea(IInvalidArea** area) override {
        return invalid_area_.CopyTo(reinterpret_cast<IUnknown**>(area));
    }

private:
    const Column& ColumnAt(int32_t index) const;
    /// Moves the record's coordinates into a geometry when that is first asked for.
    const ComPtr<IGeometry>& Geometry();

    ComPtr<Table> table_;
    SchemaPtr schema_;
    ComPtr<ISpatialReference> output_reference_;
    Record record_;
    ComPtr<IGeometry> shape_;
    ComPtr<IUnknown> invalid_area_;
};

}  // namespace oxar::suite::data
