/*
 * Collects the settings for a buffer run and drives the run from validation to stored features or
 * graphics. Buffer turns on fine buffers in the geometry environment and hands over to
 * BufferFeatures, which checks the settings, builds a BufferRun from them and passes it through
 * the steps in order. BufferToGraphics takes the same path with no output name. The settings stay
 * in the object between runs, while the run itself lives only on the stack of BufferFeatures.
 */
#include "datatools/buffer/feature_cursor_buffer.h"

#include "datatools/buffer/buffer_references.h"
#include "datatools/buffer/feature_output.h"
#include "datatools/buffer/graphic_output.h"
#include "oxar/com/errors.h"
#include "oxar/com/scope.h"

namespace oxar::carto {
namespace {

struct ElementSurvey {
    int32_t count = 0;
    bool has_polygon = false;
};

/// `Elements` is a graphics container or an enumerator of elements, and is left at its start.
template <class Elements>
ElementSurvey Survey(const ComPtr<Elements>& elements) {
    ElementSurvey survey;
    if (!elements) return survey;
    elements->Reset();
    while (const auto element = NextItem(elements)) {
        ++survey.count;
        // Once a polygon has been found the short circuit skips fetching further geometries, but
        // the loop goes on for the count.
        survey.has_polygon = survey.has_polygon || IsPolygon(Get(element, &IElement::GetGeometry));
    }
    elements->Reset();
    return survey;
}

/// Rings know only outward and inward, as bands or whole, so each side is put in those terms.
void ApplySideOptionToRings(BufferSettings& settings) {
    // With a ring distance of 10, Inside becomes Outside with -10, Shrunk becomes -10 unclipped,
    // and Grown stays 10 but unclipped. If the settings are left alone, a second run does not flip
    // the sign back: Inside has turned into Outside, and Shrunk has switched off clip_rings, which
    // the caller tests first.
    const BufferSide side = settings.side;
    if (side == BufferSide::Grown || side == BufferSide::Shrunk) settings.clip_rings = false;
    if (side == BufferSide::Inside || side == BufferSide::Shrunk) settings.distances.ring_distance *= -1;
    if (side == BufferSide::Inside) settings.side = BufferSide::Outside;
}

}  // namespace

HRESULT FeatureCursorBuffer::PutInputCursor(IFeatureCursor* cursor) {
    // A cursor replaces the whole input, so graphics and selected elements set earlier are
    // dropped. Null clears only the cursor and leaves any graphics in place.
    if (cursor) return Store(settings_.input, BufferInput{.cursor = cursor});
    return Store(settings_.input.cursor, nullptr);
}

HRESULT FeatureCursorBuffer::PutInputGraphics(IUnknown* container, VARIANT_BOOL selected_only) {
    return PutInputGraphicsEx(container, selected_only, nullptr, nullptr);
}

HRESULT FeatureCursorBuffer::PutInputGraphicsEx(IUnknown* container, VARIANT_BOOL selected_only, int32_t* count,
                                                VARIANT_BOOL* has_polygon) {
    BufferInput& input = settings_.input;
    input.graphics = As<IGraphicsContainer>(container);
    input.selected_elements = nullptr;
    // A null container just clears the graphics input and succeeds. The cursor is given up only
    // below, once a usable container is known, so neither a null nor an unsuitable object costs
    // the caller an earlier cursor.
    if (!input.graphics) return container ? E_NOINTERFACE : S_OK;
    input.graphics->Reset();
    input.cursor = nullptr;
    if (has_polygon) *has_polygon = VARIANT_FALSE;

    if (selected_only == VARIANT_TRUE) {
        const auto selection = As<IGraphicsContainerSelect>(container);
        // A container that cannot select ends here with success: selected_elements stays null,
        // has_polygon is already false, and count is not written.
        if (!selection) return S_OK;
        input.selected_elements = Get(selection, &IGraphicsContainerSelect::GetSelectedElements);
    }
    const ElementSurvey survey =
        selected_only == VARIANT_TRUE ? Survey(input.selected_elements) : Survey(input.graphics);
    if (has_polygon) *has_polygon = ToVariantBool(survey.has_polygon);
    if (count) *count = survey.count;
    return S_OK;
}

// Each of the three distance setters replaces the whole BufferDistances, so the last call decides
// the mode and no ring step or field name survives from an earlier one.
HRESULT FeatureCursorBuffer::SetBufferDistance(double distance) {
    return Store(settings_.distances, BufferDistances{.mode = BufferMode::Distance, .distance = distance});
}

HRESULT FeatureCursorBuffer::SetDistanceField(BSTR field) {
    return Guarded(
        [&] { return Store(settings_.distances, BufferDistances{.mode = BufferMode::Field, .field = View(field)}); });
}

HRESULT FeatureCursorBuffer::SetRings(int32_t count, double ring_distance) {
    // Tested before anything is stored, so a refused count leaves the previous distances in force.
    // It also keeps a negative count from turning into a huge size_t.
    if (count < 1) return E_FAIL;
    settings_.distances = {
        .mode = BufferMode::Rings, .ring_count = static_cast<size_t>(count), .ring_distance = ring_distance};
    return S_OK;
}

HRESULT FeatureCursorBuffer::SetUnits(oxarUnits map_units, oxarUnits distance_units) {
    settings_.references.map_units = map_units;
    return Store(settings_.references.distance_units, distance_units);
}

HRESULT FeatureCursorBuffer::PutCancelTracker(ITrackCancel* tracker) {
    settings_.progressor = Get(tracker, &ITrackCancel::GetProgressor);
    return Store(settings_.tracker, tracker);
}

HRESULT FeatureCursorBuffer::PutInputSpatialReference(ISpatialReference* reference) {
    return reference ? Store(settings_.references.input, reference) : E_FAIL;
}

HRESULT FeatureCursorBuffer::PutSourceSpatialReference(ISpatialReference* reference) {
    return PutInputSpatialReference(reference);
}

HRESULT FeatureCursorBuffer::PutProcessingSpatialReference(ISpatialReference* reference) {
    // Unlike the other references, this one may be set to null, which clears it. A null input
    // reference is an error, and a null output or domain reference is ignored with S_FALSE.
    return Store(settings_.references.processing, reference);
}

HRESULT FeatureCursorBuffer::PutOutputSpatialReference(ISpatialReference* reference) {
    return reference ? Store(settings_.references.output, reference) : S_FALSE;
}

HRESULT FeatureCursorBuffer::PutDomainSpatialReference(ISpatialReference* reference) {
    return reference ? Store(settings_.references.domain, reference) : S_FALSE;
}

HRESULT FeatureCursorBuffer::PutSourceFeatureClass(IFeatureClass* source) {
    if (!source) return E_POINTER;
    // Counted once, here; features added to the class later do not change the number. It goes into
    // the size of the spatial index grid of a new output class.
    settings_.source_feature_count = Get(source, &IFeatureClass::GetFeatureCount, nullptr);
    return Store(source_class_, source);
}

HRESULT FeatureCursorBuffer::PutProjectionOption(BufferProjection projection) {
    return Store(settings_.references.projection, projection);
}

HRESULT FeatureCursorBuffer::PutProjectionParameter(int32_t parameter) {
    return Store(settings_.references.projection_parameter, parameter);
}

HRESULT FeatureCursorBuffer::GetColorRamp(IColorRamp** ramp) {
    if (!ramp) return E_INVALIDARG;
    EnsureDefaultColorRamp();
    return color_ramp_.CopyTo(ramp);
}

void FeatureCursorBuffer::EnsureDefaultColorRamp() {
    // A default ramp is kept once made. It suits the value output_to_graphics_ had at that moment,
    // and changing the flag later does not replace it.
    if (!color_ramp_) color_ramp_ = MakeDefaultColorRamp(output_to_graphics_);
}

HRESULT FeatureCursorBuffer::GetResult(IUnknown** result) {
    if (!current_run_ || current_run_->buffers.empty() || !result || !*result) return E_POINTER;
    *result = nullptr;
    return S_FALSE;
}

HRESULT FeatureCursorBuffer::BufferToGraphics(ILayer* target) {
    if (!target) return E_POINTER;
    graphics_target_ = target;
    // Needs output_to_graphics_ to be on. A run with an output name turns it off, and
    // PutOutputToGraphics has to turn it on again before this call can succeed.
    return Buffer(nullptr);
}

HRESULT FeatureCursorBuffer::Buffer(IName* output) {
    const auto environment = Create<IGeometrySettings>(CLSID_GeometryEnvironment);
    if (!environment) return E_FAIL;
    const VARIANT_BOOL was_fine = Get(environment, &IGeometrySettings::GetFineBuffers);
    // The old value is read before the switch and put back on every way out, so a failed run does
    // not leave fine buffers on for other users of the environment.
    const ScopeExit restore([&] { environment->SetFineBuffers(was_fine); });
    environment->SetFineBuffers(VARIANT_TRUE);
    return Guarded([&] { return BufferFeatures(output); });
}

// More than a check: it may change output_to_graphics_ and rewrite the side and ring settings. It
// has to run before the BufferRun is built from settings_.
HRESULT FeatureCursorBuffer::ValidateBufferInputs(IName* output) {
    if (output) {
        output_to_graphics_ = false;
    } else if (!output_to_graphics_ || !graphics_target_) {
        return E_POINTER;
    }
    if (!settings_.references.input) return ReportError(E_FAIL, u"the input's spatial reference has not been set");
    if (settings_.apply_side_to_rings && settings_.clip_rings) ApplySideOptionToRings(settings_);
    return S_OK;
}

HRESULT FeatureCursorBuffer::BufferFeatures(IName* output) {
    OXAR_RETURN_IF_FAILED(ValidateBufferInputs(output));
    BufferRun run(settings_);
    // Declared after run and so destroyed before it, which means current_run_ never points at a
    // run that is gone.
    const ScopedValue running(current_run_, &run);
    PrepareSpatialReferences(run);
    OXAR_RETURN_IF_FAILED(ReadBufferInput(run));

    // An output that cannot be had should be known before the long steps.
    BufferFeatureOutput features(run);
    if (output) OXAR_RETURN_IF_FAILED(features.Open(output));
    OXAR_RETURN_IF_FAILED(BuildBuffers(run));

    run.progress.BeginStep(LoadText(TextId::StoringBufferedShapes));
    if (output) {
        OXAR_RETURN_IF_FAILED(features.StoreBuffers());
    } else {
        const size_t ring_count = run.distances.ring_count;
        // With a single ring no default is made, so FillRingColors can be handed a null ramp.
        if (ring_count > 1) EnsureDefaultColorRamp();
        OXAR_RETURN_IF_FAILED(StoreBufferGraphics(run, graphics_target_, FillRingColors(ring_count, color_ramp_)));
    }
    // S_FALSE still means that the buffers were stored; it tells the caller that the run did not
    // have its references known.
    return run.references_known ? S_OK : S_FALSE;
}

}  // namespace oxar::carto
