#pragma once

#include "datatools/summary_fields.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/geometry_operators.h"
#include "platform/kernos/numbers.h"

namespace oxar::carto {

/// One statistic of the rows of one group. It keeps running totals, and never more than a few hundred shapes.
class GroupSummary {
public:
    GroupSummary(const SummaryField& field, int32_t output_index) : field_(&field), output_index_(output_index) {}

    HRESULT Add(IRow* row);
    void Reset() { *this = GroupSummary(*field_, output_index_); }

    /// Whether this is the union of the group's shapes, rather than a value.
    bool UnitesShapes() const { return field_->statistic == Statistic::Dissolve; }
    /// Whether this is the smallest or largest value of the field at `index`.
    bool IsExtremeOf(int32_t index) const;
    /// The group's shapes, which the summary then no longer holds.
    ComPtr<IGeometryCollection> TakeShapes() { return std::move(shapes_); }
    Variant Value() const;
    /// Sets the buffer's field to a value, or to null when the field does not take it; so nothing of an earlier group
    /// is left there.
    void WriteValue(IRow* buffer, const Variant& value) const;

private:
    bool IsText() const { return field_->source_type == FieldType::String || field_->source_type == FieldType::Date; }
    HRESULT AddShapeOf(IRow* row);
    void AddText(const String& text);
    Variant Extreme(const String& text, double number) const;

    const SummaryField* field_;
    int32_t output_index_;
    Statistics numbers_{true};
    String smallest_text_;
    String largest_text_;
    ComPtr<IGeometryCollection> shapes_;
};

/// The first half of uniting collected shapes, on the caller's thread: an empty shape of their kind, or null when the
/// collector holds nothing of any kind.
ComPtr<ITopologicalOperator> UnionTarget(IGeometryCollection* collector);

/// Makes `target` the union of the collector's shapes. It may run on any thread, while nothing else uses either.
HRESULT Unite(ITopologicalOperator* target, IGeometryCollection* collector);

}  // namespace oxar::carto
