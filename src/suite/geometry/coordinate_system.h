/// What coordinates mean, as an unchanging value that any thread may share.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "suite/geometry/horizon.h"

namespace oxar::suite {

enum class SystemKind { Unknown, Geographic, Projected };

struct DatumDescription {
    std::string name;
    double semi_major_axis = 0;
    double flattening = 0;
    double prime_meridian = 0;  ///< Radians east of Greenwich.

    bool operator==(const DatumDescription& other) const;
};

/// The parameters of a projection that is fitted to some data: degrees and metres.
struct ProjectionParameters {
    /// Which projection: the factory code of an adjustable system.
    int32_t method = 0;
    double central_meridian = 0, latitude_of_origin = 0, latitude_of_center = 0;
    double false_easting = 0, false_northing = 0;
    double scale_factor = 1;
    double first_longitude = 0, first_latitude = 0, second_longitude = 0, second_latitude = 0;
};

struct CoordinateSystem;
using SystemPtr = std::shared_ptr<const CoordinateSystem>;

struct CoordinateSystem {
    SystemKind kind = SystemKind::Unknown;
    std::string name = "Unknown";
    int32_t code = 0;
    /// The text that it was made from; empty when it was made from `parameters`.
    std::string definition;
    std::optional<ProjectionParameters> parameters;
    /// Radians or metres to a unit.
    double unit = 1;
    DatumDescription datum;
    Horizon horizon;

    // Of a projected system alone.
    SystemPtr geographic;
    /// The PROJ operation from radians to the system's coordinates.
    std::string projection;
};

SystemPtr UnknownCoordinateSystem();
/// From anything that PROJ reads as a coordinate system, else null. Each text is parsed once in a process.
SystemPtr SystemFromText(const std::string& text);
/// From a code of EPSG or else of another installed catalogue; null when none has it.
SystemPtr SystemFromCode(int32_t code);
bool IsAdjustableMethod(int32_t code);
SystemPtr SystemFromParameters(std::string name, SystemPtr geographic, const ProjectionParameters& parameters);

/// The system itself when it is not projected.
const SystemPtr& GeographicOf(const SystemPtr& system);
/// Whether the same numbers mean the same places; names and axis order do not count.
bool AreEquivalent(const CoordinateSystem& a, const CoordinateSystem& b);
std::string WellKnownText(const CoordinateSystem& system);

}  // namespace oxar::suite
