/*
 * Turns codes and text into spatial references and datum transformations for COM callers. The
 * methods clear their out pointer first, build the object inside a guard, and hand it over as the
 * last step, so a failure leaves the caller with null. Most pass through HandOut, which turns a
 * null result into an error with text. FindTransformation differs, since finding nothing is a
 * valid answer there.
 */
#include "suite/geometry/reference_factory.h"

#include "suite/geometry/geographic_transformation.h"
#include "suite/geometry/spatial_reference.h"

namespace oxar::suite {
namespace {

/// An adjustable system as it is before the caller fits it.
SystemPtr AdjustableSystem(int32_t method) {
    // The caller's later changes start from this base, which Define can replace.
    const SystemPtr wgs84 = SystemFromText("EPSG:4326");
    if (!wgs84) return nullptr;
    switch (method) {
        case kMercatorCode: return SystemFromParameters("Mercator", wgs84, {method});
        // The centre starts at the pole; the other parameters keep their defaults.
        case kAzimuthalEquidistantCode:
            return SystemFromParameters("Azimuthal Equidistant", wgs84,
                                        {.method = method, .latitude_of_origin = kPoleLatitude});
        default:
            // The line needs two different points to have a direction, so it starts out from
            // longitude and latitude -1, -1 to 1, 1.
            return SystemFromParameters("Two-Point Oblique Mercator", wgs84,
                                        {.method = method,
                                         .first_longitude = -1,
                                         .first_latitude = -1,
                                         .second_longitude = 1,
                                         .second_latitude = 1});
    }
}

template <class Face>
HRESULT HandOut(const ComPtr<Face>& made, const std::string& what, Face** out) {
    // `what` completes the sentence, as in "There is no coordinate system 5".
    return made ? made.CopyTo(out) : ReportError(E_INVALIDARG, "There is no " + what);
}

}  // namespace

HRESULT SpatialReferenceFactory::CreateSpatialReference(int32_t code, ISpatialReference** reference) {
    OXAR_CLEAR_OUT(reference);
    return Attempt([&] {
        return HandOut(MakeReference(SystemFromCode(code)), "coordinate system " + std::to_string(code), reference);
    });
}

HRESULT SpatialReferenceFactory::CreateProjectedSystem(int32_t code, IProjectedSystem** system) {
    OXAR_CLEAR_OUT(system);
    return Attempt([&] {
        // Codes of adjustable methods are tested first and never reach the lookup of ordinary
        // systems.
        const auto made = MakeReference(IsAdjustableMethod(code) ? AdjustableSystem(code) : SystemFromCode(code));
        // A code that names a geographic system gives no IProjectedSystem face, so it ends as
        // E_INVALIDARG here although CreateSpatialReference can accept it.
        return HandOut(made.As<IProjectedSystem>(), "projected coordinate system " + std::to_string(code), system);
    });
}

HRESULT SpatialReferenceFactory::CreateFromText(BSTR text, ISpatialReference** reference) {
    OXAR_CLEAR_OUT(reference);
    return Attempt([&] {
        const std::string definition = ToUtf8(View(text));
        return HandOut(MakeReference(SystemFromText(definition)), "coordinate system \"" + definition + "\"",
                       reference);
    });
}

HRESULT SpatialReferenceFactory::CreateGeographicTransformation(int32_t code,
                                                                IGeographicTransformation** transformation) {
    OXAR_CLEAR_OUT(transformation);
    return Attempt([&] {
        ComPtr<IGeographicTransformation> made;
        // `made` stays null for a code without a shift, and HandOut reports that.
        if (const auto shift = ShiftFromCode(code)) made = Make<GeographicTransformation>(*shift);
        return HandOut(made, "datum transformation " + std::to_string(code), transformation);
    });
}

HRESULT SpatialReferenceFactory::GetSharedTransformations(IGeographicTransformationSet** set) {
    OXAR_CLEAR_OUT(set);
    return Guarded([&] { return Make<GeographicTransformationSet>(nullptr, ShiftList::ProcessWide()).CopyTo(set); });
}

HRESULT SpatialReferenceFactory::FindTransformation(ISpatialReference* from, ISpatialReference* to,
                                                    IGeographicTransformation** transformation) {
    OXAR_CLEAR_OUT(transformation);
    return Attempt([&] {
        const auto shift = PreferredShift(SystemOf(from), SystemOf(to));
        // S_FALSE passes the SUCCEEDED test, so callers must look at the pointer, which is still
        // null then.
        return shift ? Make<GeographicTransformation>(*shift).CopyTo(transformation) : S_FALSE;
    });
}

}  // namespace oxar::suite
