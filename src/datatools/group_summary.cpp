/*
 * Computes one statistic over the rows of a group, fed row by row through Add. Values go into
 * running numbers and, for text and dates, into the smallest and largest text so far. A dissolve
 * collects shapes instead and merges them whenever enough have piled up. Value gives the result of
 * the first kind; collected shapes are left for the caller to take and to unite through
 * UnionTarget and Unite.
 */
#include "datatools/group_summary.h"

#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"

namespace oxar::carto {
namespace {

// A merge at 500 leaves one shape in the collector, so the next merge comes after 499 more.
constexpr int32_t kMostShapesHeld = 500;

/// `merged` stays null when the collector holds nothing of any kind.
HRESULT Merge(IGeometryCollection* collector, ComPtr<IGeometry>& merged) {
    const ComPtr<ITopologicalOperator> shape = UnionTarget(collector);
    // UnionTarget also gives null when the kind is not one it handles or when the creation fails;
    // just an empty collector is no error.
    if (!shape) return Get(As<IGeometry>(collector), &IGeometry::GetShapeKind) == ShapeKind::None ? S_OK : E_FAIL;
    merged = shape.As<IGeometry>();
    return Unite(shape, collector);
}

HRESULT Collect(IGeometryCollection* collector, IGeometry* shape) {
    const Variant missing = Variant::Missing();
    return collector->AddGeometry(shape, &missing, &missing);
}

}  // namespace

ComPtr<ITopologicalOperator> UnionTarget(IGeometryCollection* collector) {
    switch (Get(As<IGeometry>(collector), &IGeometry::GetShapeKind)) {
        case ShapeKind::Points: return Create<ITopologicalOperator>(CLSID_Multipoint);
        case ShapeKind::Lines: return Create<ITopologicalOperator>(CLSID_Polyline);
        case ShapeKind::Areas: return Create<ITopologicalOperator>(CLSID_Polygon);
        case ShapeKind::None: break;
    }
    return nullptr;
}

HRESULT Unite(ITopologicalOperator* target, IGeometryCollection* collector) {
    return target->ConstructUnion(As<IGeometrySource>(collector));
}

HRESULT GroupSummary::Add(IRow* row) {
    if (field_->statistic == Statistic::Dissolve) return AddShapeOf(row);
    Variant value;
    OXAR_RETURN_IF_FAILED(row->GetValue(field_->source_index, value.Put()));
    // Rows without a value leave every statistic as it was, Count included.
    if (!value.HasValue()) return S_OK;
    // AddText has to run before AddValue, because it takes a count of 0 as the sign of the first
    // text. Each text then enters the numbers as 1, so that Count works for text as well.
    if (IsText()) AddText(value.ToText());
    numbers_.AddValue(IsText() ? 1.0 : value.ToDouble());
    return S_OK;
}

void GroupSummary::AddText(const String& text) {
    const bool first = numbers_.Count() == 0;
    if (first || text.CompareNoCase(smallest_text_) < 0) smallest_text_ = text;
    if (first || text.CompareNoCase(largest_text_) > 0) largest_text_ = text;
}

HRESULT GroupSummary::AddShapeOf(IRow* row) {
    // The collector keeps a copy, so the row's own shape is copied here only when it has to change.
    ComPtr<IGeometry> shape;
    if (const auto feature = As<IFeature>(row)) OXAR_RETURN_IF_FAILED(feature->GetShape(shape.Put()));
    if (!shape) return S_OK;
    const auto measures = shape.As<IMeasureAware>();
    const auto heights = shape.As<IHeightAware>();
    if ((measures && Get(measures, &IMeasureAware::GetMeasureAware)) ||
        (heights && Get(heights, &IHeightAware::GetHeightAware))) {
        shape = CloneOf(shape);
        if (!shape) return E_OUTOFMEMORY;
        if (const auto copied = shape.As<IMeasureAware>()) copied->SetMeasureAware(VARIANT_FALSE);
        if (const auto copied = shape.As<IHeightAware>()) copied->SetHeightAware(VARIANT_FALSE);
    }

    if (!shapes_) {
        OXAR_RETURN_IF_FAILED(Create(CLSID_GeometryCollector, shapes_));
        // The first shape of the group sets the reference of the whole collection.
        shapes_.As<IGeometry>()->SetSpatialReference(Get(shape, &IGeometry::GetSpatialReference));
    }
    OXAR_RETURN_IF_FAILED(Collect(shapes_, shape));
    if (Get(shapes_, &IGeometryCollection::GetGeometryCount) < kMostShapesHeld) return S_OK;

    ComPtr<IGeometry> merged;
    OXAR_RETURN_IF_FAILED(Merge(shapes_, merged));
    // Emptied only after the merge has succeeded; the merged shape then goes back in as the first
    // of the next batch.
    shapes_.As<IGeometry>()->SetEmpty();
    return merged ? Collect(shapes_, merged) : S_OK;
}

void GroupSummary::WriteValue(IRow* buffer, const Variant& value) const {
    if (FAILED(buffer->SetValue(output_index_, value))) buffer->SetValue(output_index_, Variant::Typed(VT_NULL));
}

bool GroupSummary::IsExtremeOf(int32_t index) const {
    // First and Last belong here because Value answers them with the minimum and the maximum, not
    // by the order of rows.
    switch (field_->statistic) {
        case Statistic::Minimum:
        case Statistic::Maximum:
        case Statistic::First:
        case Statistic::Last: return field_->source_index == index;
        default: return false;
    }
}

Variant GroupSummary::Value() const {
    const double deviation = numbers_.StandardDeviation();
    switch (field_->statistic) {
        case Statistic::Count: return Variant(static_cast<int32_t>(numbers_.Count()));
        case Statistic::Average: return Variant(numbers_.Mean());
        case Statistic::Sum: return Variant(numbers_.Sum());
        case Statistic::Minimum:
        case Statistic::First: return Extreme(smallest_text_, numbers_.Minimum());
        case Statistic::Maximum:
        case Statistic::Last: return Extreme(largest_text_, numbers_.Maximum());
        case Statistic::StdDev: return Variant(deviation);
        // A deviation of 3 gives a variance of 9.
        case Statistic::Variance: return Variant(deviation * deviation);
        case Statistic::Dissolve: break;
    }
    return {};
}

Variant GroupSummary::Extreme(const String& text, double number) const {
    if (IsText()) return Variant(std::u16string_view(text));
    // Without any number there is no extreme, so the answer is null and not a figure that could
    // pass for a real value.
    return numbers_.Count() == 0 ? Variant::Typed(VT_NULL) : Variant(number);
}

}  // namespace oxar::carto
