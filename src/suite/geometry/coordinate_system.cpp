/*
 * Turns text, catalogue codes or fitted parameters into shared, unchanging coordinate systems, and
 * turns those back into WKT. A code is tried as catalogue text through SystemFromText, which
 * parses it, has Describe copy the facts out of the PROJ object and keeps the result for the whole
 * process. SystemFromParameters skips the parser and writes the projection string itself. Both
 * ways leave a projection string that starts from radians, and a horizon worked out from that
 * string.
 */
#include "suite/geometry/coordinate_system.h"

#include <geodesic.h>
#include <proj_experimental.h>

#include <charconv>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include "suite/geometry/proj_objects.h"

namespace oxar::suite {
namespace {

/// A Mercator that is fitted to data is not for looking at, and must lose none of it.
constexpr double kFittedMercatorLatitude = 89.99;

// The margin scales with `a`, so zero equals only exact zero. For a semi-major axis of 6378137 m
// it is about 6.4 mm.
bool NearlyEqual(double a, double b) {
    constexpr double kRelativeError = 1e-9;
    return std::abs(a - b) <= kRelativeError * std::abs(a);
}

// PROJ returns null for a name or code that an object lacks, and a std::string must not be built
// from null.
std::string TextOf(const char* text) {
    return text ? text : "";
}

ProjPtr ParseCrs(std::string text) {
    // PROJ reads a bare "+proj=..." string as an operation; the added type makes it a coordinate
    // system. WKT and texts like "EPSG:4326" do not start with a plus and go through as they are.
    if (text.starts_with("+") && text.find("+type=crs") == std::string::npos) text += " +type=crs";
    ProjPtr crs = OwnProj(proj_create(ProjContext(), text.c_str()));
    // Text may also parse as something else, such as an ellipsoid or an operation, and that counts
    // as a failure here.
    return crs && proj_is_crs(crs.get()) ? crs : nullptr;
}

std::string AsWkt(const ProjPtr& crs) {
    const char* const options[] = {"MULTILINE=NO", nullptr};
    return crs ? TextOf(proj_as_wkt(ProjContext(), crs.get(), PJ_WKT2_2019, options)) : "";
}

/// Each thread has its own context, whose database opens at its first look-up, so the text that one thread wrote
/// serves every other thread without the database.
std::string WktOfDefinition(const std::string& definition) {
    static std::mutex mutex;
    static std::unordered_map<std::string, std::string> known;
    {
        const std::lock_guard lock(mutex);
        if (const auto found = known.find(definition); found != known.end()) return found->second;
    }
    // The slow parse runs outside the lock, so two threads may both do it for one definition;
    // emplace then keeps the first text and both return that. An empty result is not kept, so a
    // failed definition is tried again next time.
    std::string text = AsWkt(ParseCrs(definition));
    const std::lock_guard lock(mutex);
    return text.empty() ? text : known.emplace(definition, std::move(text)).first->second;
}

/// The horizontal system within one that also has heights or a datum shift attached.
ProjPtr HorizontalPart(const ProjPtr& crs) {
    switch (crs ? proj_get_type(crs.get()) : PJ_TYPE_UNKNOWN) {
        // Part 0 of a compound system is the horizontal one. The recursion matters because
        // wrappers nest: a compound whose horizontal part is bound to a datum shift is unwrapped
        // twice.
        case PJ_TYPE_COMPOUND_CRS: return HorizontalPart(OwnProj(proj_crs_get_sub_crs(ProjContext(), crs.get(), 0)));
        case PJ_TYPE_BOUND_CRS: return HorizontalPart(OwnProj(proj_get_source_crs(ProjContext(), crs.get())));
        default: return crs;
    }
}

/// `geographic` with the datum shift that `whole` has attached, if any.
ProjPtr WithShiftOf(const ProjPtr& whole, const ProjPtr& geographic) {
    if (proj_get_type(whole.get()) != PJ_TYPE_BOUND_CRS) return geographic;
    const ProjPtr hub = OwnProj(proj_get_target_crs(ProjContext(), whole.get()));
    const ProjPtr shift = OwnProj(proj_crs_get_coordoperation(ProjContext(), whole.get()));
    // The shift has to go into the geographic system's own definition, because
    // DatumShift::Operation later builds its operation from that text. If PROJ cannot bind the
    // two, the plain system is used.
    const ProjPtr bound = OwnProj(proj_crs_create_bound_crs(ProjContext(), geographic.get(), hub.get(), shift.get()));
    return bound ? bound : geographic;
}

double UnitOf(const PJ* crs) {
    double unit = 1;
    const ProjPtr axes = OwnProj(proj_crs_get_coordinate_system(ProjContext(), crs));
    proj_cs_get_axis_info(ProjContext(), axes.get(), 0, nullptr, nullptr, nullptr, &unit, nullptr, nullptr, nullptr);
    // Catalogues store the degree as a rounded decimal, 0.0174532925199433. Snapping it to the
    // exact constant keeps that rounding out of the coordinates.
    return NearlyEqual(unit, kRadiansPerDegree) ? kRadiansPerDegree : unit;
}

DatumDescription DatumOf(const PJ* crs) {
    PJ_CONTEXT* const context = ProjContext();
    DatumDescription datum;
    // The forced form yields a single datum even where the system refers to an ensemble. WGS 84 is
    // then named "World Geodetic System 1984", the spelling that IsCloseToWgs84 compares with.
    if (const ProjPtr object = OwnProj(proj_crs_get_datum_forced(context, crs)))
        datum.name = TextOf(proj_get_name(object.get()));

    double inverse_flattening = 0;
    const ProjPtr ellipsoid = OwnProj(proj_get_ellipsoid(context, crs));
    proj_ellipsoid_get_parameters(context, ellipsoid.get(), &datum.semi_major_axis, nullptr, nullptr,
                                  &inverse_flattening);
    // PROJ reports an inverse flattening of 0 for a sphere, which would otherwise divide to
    // infinity. An inverse of 298.257223563 becomes about 0.0033528.
    datum.flattening = inverse_flattening == 0 ? 0 : 1 / inverse_flattening;

    double longitude = 0, radians_per_unit = 0;
    const ProjPtr meridian = OwnProj(proj_get_prime_meridian(context, crs));
    proj_prime_meridian_get_parameters(context, meridian.get(), &longitude, &radians_per_unit, nullptr);
    // Meridians come in the unit of their own definition. Paris at 2.5969213 grads becomes about
    // 0.0407923 radians, the same as when it is given in degrees.
    datum.prime_meridian = longitude * radians_per_unit;
    return datum;
}

/// PROJ's pipeline begins by converting to radians. Without that step most projections need no pipeline at all,
/// which saves a good part of the time for each vertex.
std::string ProjectionOf(const PJ* geographic, const PJ* projected) {
    const ProjPtr operation =
        LongitudeFirst(OwnProj(proj_create_crs_to_crs_from_pj(ProjContext(), geographic, projected, nullptr, nullptr)));
    const std::string pipeline =
        operation ? TextOf(proj_as_proj_string(ProjContext(), operation.get(), PJ_PROJ_5, nullptr)) : "";

    const std::string step = " +step ";
    // In "+proj=pipeline +step +proj=unitconvert +xy_in=deg +xy_out=rad +step +proj=utm +zone=31"
    // the search lands on the second step and leaves "+proj=utm +zone=31". If further steps
    // follow, such as a conversion to feet, the pipeline head is put back. When there is no
    // conversion to radians the first find gives npos, so does the second, and the result is
    // empty.
    const size_t second_step = pipeline.find(step, pipeline.find("+xy_out=rad"));
    if (second_step == std::string::npos) return "";
    const std::string rest = pipeline.substr(second_step + step.size());
    return rest.find(step) == std::string::npos ? rest : "+proj=pipeline" + step + rest;
}

SystemPtr Describe(const ProjPtr& whole, std::string definition) {
    const ProjPtr crs = HorizontalPart(whole);
    if (!crs) return nullptr;
    auto system = std::make_shared<CoordinateSystem>();
    system->definition = std::move(definition);
    system->name = TextOf(proj_get_name(crs.get()));
    const std::string code = TextOf(proj_get_id_code(crs.get(), 0));
    // An identifier that does not begin with a number, or is missing, leaves the code at 0.
    std::from_chars(code.data(), code.data() + code.size(), system->code);

    const PJ_TYPE type = proj_get_type(crs.get());
    if (type == PJ_TYPE_GEOGRAPHIC_2D_CRS || type == PJ_TYPE_GEOGRAPHIC_3D_CRS) {
        system->kind = SystemKind::Geographic;
    } else if (type == PJ_TYPE_PROJECTED_CRS) {
        const ProjPtr base = OwnProj(proj_crs_get_geodetic_crs(ProjContext(), crs.get()));
        const ProjPtr geographic = WithShiftOf(whole, base);
        // The base becomes a full system of its own, defined by its WKT since the caller's text
        // describes the projected system. Being geographic, it ends the recursion after one level.
        system->geographic = Describe(geographic, AsWkt(geographic));
        if (!system->geographic || system->geographic->kind != SystemKind::Geographic) return nullptr;
        system->kind = SystemKind::Projected;
        // Uses the base without its shift: it shares the datum of `crs`, so the operation holds
        // the projection alone.
        system->projection = ProjectionOf(base.get(), crs.get());
        system->horizon = HorizonOf(system->projection);
    } else {
        // Other kinds, such as geocentric systems, keep their name and code but stay Unknown, with
        // a unit of 1 and no datum.
        return system;
    }
    system->unit = UnitOf(crs.get());
    system->datum = DatumOf(crs.get());
    return system;
}

std::string Option(const std::string& key, double value) {
    char digits[32];
    // to_chars writes the shortest digits that read back as the same double, and ignores the
    // locale, so no decimal comma can reach PROJ. A scale of 0.9996 gives " +k_0=0.9996".
    return " +" + key + "=" + std::string(digits, std::to_chars(std::begin(digits), std::end(digits), value).ptr);
}

/// PROJ refuses a latitude past a pole, which a shape at the pole may pass by rounding.
double Latitude(double degrees) {
    // Only an overshoot within the rounding margin is pulled back to the pole; a larger one passes
    // unchanged, for PROJ to refuse.
    const bool rounded = std::abs(degrees) > kPoleLatitude && std::abs(degrees) <= kPoleLatitude + kGeographicRounding;
    return rounded ? std::copysign(kPoleLatitude, degrees) : degrees;
}

/// PROJ refuses the two-point form for points that are close together or at one latitude, so the same central line
/// is given by its middle and its azimuth there.
std::string ObliqueMercator(const ProjectionParameters& given, const DatumDescription& datum) {
    geod_geodesic earth;
    geod_init(&earth, datum.semi_major_axis, datum.flattening);
    geod_geodesicline line;
    geod_inverseline(&line, &earth, given.first_latitude, given.first_longitude, given.second_latitude,
                     given.second_longitude, 0);
    double longitude = 0, azimuth = 0;
    // Half of s13, the line's full length, is its middle. Points on the equator at longitudes 10
    // and 30 give longitude 20 and azimuth 90. The latitude is not asked for, as lat_0 comes from
    // `latitude_of_center`.
    geod_position(&line, line.s13 / 2, nullptr, &longitude, &azimuth);
    return "+proj=omerc" + Option("lat_0", Latitude(given.latitude_of_center)) + Option("lonc", longitude) +
           Option("alpha", std::remainder(azimuth, kHalfTurn)) + Option("k_0", given.scale_factor);
}

std::string ProjectionOf(const ProjectionParameters& given, const DatumDescription& datum) {
    std::string text;
    if (given.method == kTwoPointObliqueMercatorCode) {
        text = ObliqueMercator(given, datum);
    } else if (given.method == kMercatorCode) {
        text = "+proj=merc" + Option("lon_0", given.central_meridian) + Option("k_0", given.scale_factor);
    } else {
        // Every other method code ends here, so a code should pass IsAdjustableMethod before it is
        // used.
        text = "+proj=aeqd" + Option("lon_0", given.central_meridian) +
               Option("lat_0", Latitude(given.latitude_of_origin));
    }
    return text + Option("x_0", given.false_easting) + Option("y_0", given.false_northing) +
           Option("a", datum.semi_major_axis) + Option("f", datum.flattening);
}

}  // namespace

bool DatumDescription::operator==(const DatumDescription& other) const {
    // The name has to match as well, because different datums can share an ellipsoid, as NAD83 and
    // ETRS89 share GRS 1980.
    return name == other.name && NearlyEqual(semi_major_axis, other.semi_major_axis) &&
           NearlyEqual(flattening, other.flattening) && NearlyEqual(prime_meridian, other.prime_meridian);
}

SystemPtr UnknownCoordinateSystem() {
    static const SystemPtr unknown = std::make_shared<CoordinateSystem>();
    return unknown;
}

SystemPtr SystemFromText(const std::string& text) {
    static std::mutex mutex;
    static std::unordered_map<std::string, SystemPtr> known;
    // The lock is held through the parse, so threads that want the same new text wait and then
    // share one object. Describe must therefore not call back into this function, as the mutex is
    // not recursive. Text that fails is not remembered.
    const std::lock_guard lock(mutex);
    if (const auto found = known.find(text); found != known.end()) return found->second;
    SystemPtr system = Describe(ParseCrs(text), text);
    if (system) known.emplace(text, system);
    return system;
}

SystemPtr SystemFromCode(int32_t code) {
    const std::string suffix = ":" + std::to_string(code);
    SystemPtr system = SystemFromText("EPSG" + suffix);
    if (system) return system;
    const std::unique_ptr<char*, void (*)(char**)> catalogues(proj_get_authorities_from_database(ProjContext()),
                                                              proj_string_list_destroy);
    // Stops at the first catalogue that knows the code, so their order decides between two that
    // use the same number. A null list simply ends the loop.
    for (char** name = catalogues.get(); name && *name && !system; ++name) system = SystemFromText(*name + suffix);
    return system;
}

bool IsAdjustableMethod(int32_t code) {
    return code == kAzimuthalEquidistantCode || code == kTwoPointObliqueMercatorCode || code == kMercatorCode;
}

SystemPtr SystemFromParameters(std::string name, SystemPtr geographic, const ProjectionParameters& parameters) {
    auto system = std::make_shared<CoordinateSystem>();
    system->kind = SystemKind::Projected;
    system->name = std::move(name);
    system->parameters = parameters;
    // Copied before the next line moves `geographic` away; afterwards that pointer is null. The
    // definition stays empty, and `parameters` marks the system as fitted.
    system->datum = geographic->datum;
    system->geographic = std::move(geographic);
    system->projection = ProjectionOf(parameters, system->datum);
    system->horizon = HorizonOf(system->projection);
    if (parameters.method == kMercatorCode) {
        system->horizon.south = -kFittedMercatorLatitude;
        system->horizon.north = kFittedMercatorLatitude;
    }
    return system;
}

// The reference points into the argument, so it must not outlive the pointer that was passed in.
const SystemPtr& GeographicOf(const SystemPtr& system) {
    return system->geographic ? system->geographic : system;
}

bool AreEquivalent(const CoordinateSystem& a, const CoordinateSystem& b) {
    // Projections are compared as text, so two spellings of one projection count as different. For
    // geographic systems both texts are empty, and unit and datum decide.
    return &a == &b ||
           (a.kind == b.kind && NearlyEqual(a.unit, b.unit) && a.projection == b.projection && a.datum == b.datum);
}

std::string WellKnownText(const CoordinateSystem& system) {
    if (!system.parameters) return system.definition.empty() ? "" : WktOfDefinition(system.definition);

    const ProjPtr base = HorizontalPart(ParseCrs(system.geographic->definition));
    const ProjPtr bare = ParseCrs(system.projection);
    if (!base || !bare) return "";
    // The projection string knows its ellipsoid only as two numbers. Swapping in the real base
    // gives the WKT its proper datum, and the renaming after it supplies the name that such a
    // string cannot carry.
    const ProjPtr based = OwnProj(proj_crs_alter_geodetic_crs(ProjContext(), bare.get(), base.get()));
    return based ? AsWkt(OwnProj(proj_alter_name(ProjContext(), based.get(), system.name.c_str()))) : "";
}

}  // namespace oxar::suite
