#pragma once

#include "datatools/summary_fields.h"
#include "oxar/suite/geometry.h"
#include "platform/kernos/numbers.h"

namespace oxar::carto {

/// One statistic of the rows of one group. It keeps running totals, and never more than a few hundred shapes.
class GroupSummary {
public:
    GroupSummary(const SummaryField& field, int32_t output_index) : field_(&field), output_index_(output_index) {}

    HRESULT Add(IRow* row);
    /// Leaves nothing of an earlier group in the buffer's field.
    HRESULT WriteTo(IRow* buffer) const;
    void Reset() { *this = GroupSummary(*field_, output_index_); }

private:
    bool IsText() const { return field_->source_type == FieldType::String || field_->source_type == FieldType::Date; }
    HRESULT AddShapeOf(IRow* row);
    void AddText(const String& text);
    Variant Value() const;
    Variant Extreme(const String& text, double number) const;

    const SummaryField* field_;
    int32_t output_index_;
    Statistics numbers_{true};
    String smallest_text_;
    String largest_text_;
    ComPtr<IGeometryCollection> shapes_;
};

}  // namespace oxar::carto
