/*
 * Runs a filtered search for a layer's features and hands each matching shape to a callback, with
 * one field's text if it was asked for. WalkFeatures has a filter built and a cursor opened on the
 * layer or on a selection set, then pulls features until the cursor ends, the tracker cancels or a
 * call fails. AddWhereClause narrows a filter's clause, which the selection path needs.
 * SymbolScaleScope stands apart from the walk: it zeroes a display's reference scale and puts it
 * back when it is destroyed.
 */
#include "suite/layers/feature_walk.h"

#include "oxar/com/errors.h"
#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/com/scope.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/time.h"

namespace oxar::suite {
namespace {

/// Asking a tracker may pump messages, which costs more than drawing a small feature.
constexpr int kFeaturesPerCancelCheck = 16;

HRESULT MakeFilter(IFeatureLayer* layer, const FeatureRequest& request, ComPtr<ISpatialFilter>& filter) {
    OXAR_RETURN_IF_FAILED(Create(CLSID_SpatialFilter, filter));
    const BString shape_field = Get(Get(layer, &IFeatureLayer::GetFeatureClass), &IFeatureClass::GetShapeFieldName);
    filter->SetSubFields(shape_field);
    if (!request.field.empty()) filter->AddField(BString(request.field));
    filter->SetWhereClause(BString(request.where));
    filter->SetGeometry(request.area);
    // Coarse is the reverse of exact, so a default request, with exact false, sets it to true.
    filter->SetCoarse(ToVariantBool(!request.exact));
    // A layer that shows one kind of a source that mixes them takes that kind's parts of each shape.
    if (const ShapeKind kind = Get(As<IShapeKindFilter>(layer), &IShapeKindFilter::GetShownKind);
        kind != ShapeKind::None) {
        // A filter that cannot take the kind fails the request, rather than searching without that
        // restriction.
        const auto by_kind = filter.As<IFilterShapeKind>();
        OXAR_RETURN_IF_FAILED(by_kind ? by_kind->SetShapeKind(kind) : E_NOINTERFACE);
    }
    filter->SetOutputSpatialReference(shape_field, Get(request.area, &IGeometry::GetSpatialReference));

    // Time narrows the filter only when both the layer and the display support it; otherwise the
    // filter stays as built.
    const auto timed = As<ITimeDisplayTable>(layer);
    return timed && Supports<IDisplayTimeFilter>(request.display)
               ? timed->RestrictFilterToTimeFilter(request.display, filter)
               : S_OK;
}

HRESULT OpenCursor(IFeatureLayer* layer, const FeatureRequest& request, ComPtr<IFeatureCursor>& features) {
    ComPtr<ISpatialFilter> filter;
    OXAR_RETURN_IF_FAILED(MakeFilter(layer, request, filter));
    if (!request.selection) return layer->Search(filter, VARIANT_TRUE, features.Put());

    // The selection set is searched directly and not through the layer, so the layer's definition
    // expression has to be joined to the clause here.
    AddWhereClause(filter, Get(As<ILayerDefinition>(layer), &ILayerDefinition::GetDefinitionExpression).View());
    ComPtr<ICursor> rows;
    OXAR_RETURN_IF_FAILED(request.selection->Search(filter, VARIANT_TRUE, rows.Put()));
    features = rows.As<IFeatureCursor>();
    return features ? S_OK : E_NOINTERFACE;
}

}  // namespace

HRESULT WalkFeatures(IFeatureLayer* layer, const FeatureRequest& request, const FeatureVisitor& visit) {
    ComPtr<IFeatureCursor> features;
    OXAR_RETURN_IF_FAILED(OpenCursor(layer, request, features));
    // A field keeps its bare name for the renderer and the labels when a join qualifies it.
    const int32_t field =
        request.field.empty() ? -1 : IndexOfFieldIgnoringQualifier(Get(features, &ICursor::GetFields), request.field);
    if (!request.field.empty() && field < 0) return ReportError(E_INVALIDARG, u"there is no field " + request.field);

    // The search hands out the layer's kind; shapes of another, from a class that takes no kind, are passed over.
    const ShapeKind kind = Get(As<IShapeKindFilter>(layer), &IShapeKindFilter::GetShownKind);
    return Guarded([&] {
        ComPtr<IFeature> feature;
        for (int64_t count = 0;; ++count) {
            // The check falls on counts 0, 16, 32 and so on, so a tracker that is already
            // cancelled stops the walk before the first feature. Skipped features count too.
            if (count % kFeaturesPerCancelCheck == 0 && IsCancelled(request.tracker)) return S_FALSE;
            OXAR_RETURN_IF_FAILED(features->NextFeature(feature.Put()));
            if (!feature) return S_OK;
            const auto shape = Get(feature, &IFeature::GetShape);
            if (!shape || (kind != ShapeKind::None && Get(shape, &IGeometry::GetShapeKind) != kind)) continue;
            visit(shape, field < 0 ? BString() : BString(Get(feature, &IRow::GetValue, field).ToText()));
        }
    });
}

void AddWhereClause(IQueryFilter* filter, std::u16string_view where) {
    if (where.empty()) return;
    const std::u16string own = Get(filter, &IQueryFilter::GetWhereClause).Text();
    // The brackets keep an OR inside its own clause: "a OR b" narrowed by "c" gives "( a OR b )
    // AND ( c )". Without them AND would bind first and let through rows that fail c.
    filter->SetWhereClause(own.empty() ? BString(where)
                                       : BString(u"( " + own + u" ) AND ( " + std::u16string(where) + u" )"));
}

SymbolScaleScope::SymbolScaleScope(IFeatureLayer* layer, IDisplay* display) {
    if (Get(layer, &IFeatureLayer::GetScaleSymbols)) return;
    transformation_ = Get(display, &IDisplay::GetTransformation);
    reference_scale_ = Get(transformation_, &IDisplayTransformation::GetReferenceScale);
    // A saved scale of 0 means there is nothing to restore, which also covers the early return
    // above. With 50000, the display is set to 0 here and back to 50000 in the destructor.
    if (reference_scale_ != 0) transformation_->SetReferenceScale(0);
}

SymbolScaleScope::~SymbolScaleScope() {
    if (reference_scale_ != 0) transformation_->SetReferenceScale(reference_scale_);
}

}  // namespace oxar::suite
