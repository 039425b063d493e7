/*
 * Holds one record and serves it to clients as a row or feature. Plain values stay in the record,
 * while a shape starts there as coordinates and becomes a geometry object when first needed. From
 * then on shape_ is the valid copy, and the record's shape is of no type. Code that touches the
 * shape must keep to this order: Geometry() prefers whatever the record still holds.
 */
#include "suite/geodatabase/row.h"

#include "oxar/com/persistence.h"
#include "suite/geometry/geometry_access.h"

namespace oxar::suite::data {
namespace {

// A missing or empty shape suits every class. Beyond equal types, an envelope may go into a
// polygon class, and a point into a multipoint class.
bool FitsClass(IGeometry* shape, GeometryType class_type) {
    if (!shape || Get(shape, &IGeometry::IsEmpty)) return true;
    switch (const GeometryType type = Get(shape, &IGeometry::GetGeometryType)) {
        case GeometryType::Envelope: return class_type == GeometryType::Polygon;
        case GeometryType::Point: return class_type == type || class_type == GeometryType::Multipoint;
        case GeometryType::Multipoint:
            // A multipoint goes into a point class only if it has exactly one point.
            return class_type == type || (class_type == GeometryType::Point &&
                                          Get(As<IPointCollection>(shape), &IPointCollection::GetPointCount) == 1);
        default: return class_type == type;
    }
}

}  // namespace

Row::Row(Table& table, SchemaPtr schema, ISpatialReference* output_reference)
    : table_(&table), schema_(std::move(schema)), output_reference_(output_reference) {
    record_.values.resize(schema_->columns.size());
}

bool Row::ReadFrom(RecordReader& reader) {
    if (!reader.Next(record_)) return false;
    // The geometry and the invalid area belong to the previous record. Without the reset, a record
    // that has no shape would show the last one's. At the reader's end both are left alone.
    shape_.Reset();
    invalid_area_.Reset();
    return true;
}

HRESULT Row::InternalQueryInterface(REFIID iid, void** object) {
    // A table without shapes answers IRow and what Unknown itself answers, so a client that asks
    // for IFeature can tell that there is none.
    return schema_->geometry || iid == IRow::kIid ? Implements::InternalQueryInterface(iid, object)
                                                  : Unknown::InternalQueryInterface(iid, object);
}

const Column& Row::ColumnAt(int32_t index) const {
    if (index < 0 || index >= schema_->Count()) {
        Fail(Quoted(table_->Name()) + " has no field at position " + std::to_string(index), E_INVALIDARG);
    }
    return schema_->columns[index];
}

HRESULT Row::GetValue(int32_t index, VARIANT* value) {
    OXAR_CLEAR_OUT(value);
    return Reported([&] {
        // ColumnAt comes first because it checks the range that the indexing of the values relies
        // on. A row without a shape falls through to the null in the record's shape column.
        const bool has_shape = ColumnAt(index).type == FieldType::Geometry && Geometry();
        *value = (has_shape ? Variant(shape_.Get()) : ToVariant(record_.values[index])).Detach();
    });
}

HRESULT Row::SetValue(int32_t index, VARIANT value) {
    return Reported([&] {
        const Column& column = ColumnAt(index);
        // Writing the row id changes nothing and is not an error, so a client may copy all fields
        // in a loop.
        if (column.type == FieldType::ObjectId) return S_FALSE;
        if (column.type == FieldType::Geometry) {
            const Variant held(value);
            const auto shape = held.ToObject<IGeometry>();
            // A variant without a value clears the shape. One that holds something other than a
            // geometry goes on to the failure below.
            if (shape || !held.HasValue()) return SetShape(shape);
        } else if (Value given = ToValue(value); IsNull(given)) {
            // Null is stored before any conversion, because a null that comes out of Convert means
            // that the value did not suit the field.
            return Store(record_.values[index], Value());
        } else if (Value converted = Convert(std::move(given), column.type); !IsNull(converted)) {
            return Store(record_.values[index], std::move(converted));
        }
        Fail("the value does not suit the field " + Quoted(column.name), DISP_E_TYPEMISMATCH);
    });
}

const ComPtr<IGeometry>& Row::Geometry() {
    if (record_.shape.Type() != GeometryType::None) {
        // The exchange empties the record's shape, so the geometry is built and projected once,
        // and later calls return the same object.
        shape_ = MakeGeometry(std::exchange(record_.shape, {}), schema_->Reference());
        if (output_reference_) Check(shape_->Project(output_reference_));
    }
    return shape_;
}

HRESULT Row::SetShape(IGeometry* shape) {
    return Reported([&] {
        if (!FitsClass(shape, Get(schema_->geometry, &IGeometryDef::GetGeometryType))) {
            Fail(Quoted(table_->Name()) + " holds shapes of another type", E_INVALIDARG);
        }
        // If the record kept its coordinates, the next Geometry() would replace the new shape with
        // the old one. The geometry is held by reference, not cloned.
        record_.shape = {};
        shape_ = shape;
    });
}

HRESULT Row::GetShape(IGeometry** shape) {
    // The client gets the row's own geometry, so changes to it show in the row; GetShapeCopy
    // avoids that.
    return HandOut(shape, [&] { return Geometry(); });
}

HRESULT Row::GetShapeCopy(IGeometry** shape) {
    return HandOut(shape, [&] { return CloneOf(Geometry()); });
}

HRESULT Row::GetExtent(IEnvelope** extent) {
    return HandOut(
        extent, [&] { return Geometry() ? Get(shape_, &IGeometry::GetEnvelope) : Create<IEnvelope>(CLSID_Envelope); });
}

}  // namespace oxar::suite::data
