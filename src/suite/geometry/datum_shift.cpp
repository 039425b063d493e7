/*
 * Decides which datum shift applies between two systems and supplies the PROJ operation for it.
 * PreferredShift asks the process-wide list first and otherwise returns a shift with code 0, which
 * leaves the choice to PROJ. A DatumShift holds just two shared systems and a code, so it can be
 * copied between threads, while Operation fetches the PROJ object for the thread that calls it.
 */
#include "suite/geometry/datum_shift.h"

#include <algorithm>

namespace oxar::suite {
namespace {

/// These agree to a metre or two. Asking PROJ about them would cost more than drawing a map.
bool IsCloseToWgs84(const DatumDescription& datum) {
    constexpr std::string_view kNames[] = {"World Geodetic System 1984", "North American Datum 1983",
                                           "European Terrestrial Reference System 1989"};
    return datum.prime_meridian == 0 && std::find(std::begin(kNames), std::end(kNames), datum.name) != std::end(kNames);
}

ProjPtr LookUpOperation(int32_t code) {
    return OwnProj(proj_create_from_database(ProjContext(), "EPSG", std::to_string(code).c_str(),
                                             PJ_CATEGORY_COORDINATE_OPERATION, false, nullptr));
}

/// Null unless it is a geographic system.
SystemPtr EndOfOperation(PJ* end) {
    const ProjPtr crs = OwnProj(end);
    const char* code = crs ? proj_get_id_code(crs.get(), 0) : nullptr;
    // Going through SystemFromText gives the shared system rather than a new one. The prefix is
    // right because LookUpOperation searches EPSG alone.
    const SystemPtr system = code ? SystemFromText(std::string("EPSG:") + code) : nullptr;
    return system && system->kind == SystemKind::Geographic ? system : nullptr;
}

}  // namespace

bool DatumShift::Links(const DatumDescription& a, const DatumDescription& b) const {
    return (from->datum == a && to->datum == b) || (from->datum == b && to->datum == a);
}

ProjPtr DatumShift::Operation() const {
    if (code != 0) {
        return CachedOperation(std::to_string(code), [this] {
            const ProjPtr operation = LookUpOperation(code);
            // An operation may be in the database while a grid file that it needs is not
            // installed; it then counts as absent.
            const bool usable = operation && proj_coordoperation_is_instantiable(ProjContext(), operation.get());
            return usable ? LongitudeFirst(operation) : nullptr;
        });
    }
    // The key holds a line break, so it cannot clash with the plain number used above. The order
    // of the two definitions gives each direction its own operation.
    return CachedOperation(from->definition + "\n" + to->definition, [this] {
        return LongitudeFirst(
            OwnProj(proj_create_crs_to_crs(ProjContext(), from->definition.c_str(), to->definition.c_str(), nullptr)));
    });
}

std::optional<DatumShift> ShiftFromCode(int32_t code) {
    const ProjPtr operation = LookUpOperation(code);
    if (!operation) return std::nullopt;
    DatumShift shift{EndOfOperation(proj_get_source_crs(ProjContext(), operation.get())),
                     EndOfOperation(proj_get_target_crs(ProjContext(), operation.get())), code};
    if (!shift.from || !shift.to) return std::nullopt;
    return shift;
}

std::optional<DatumShift> PreferredShift(const SystemPtr& from, const SystemPtr& to) {
    if (from->kind == SystemKind::Unknown || to->kind == SystemKind::Unknown) return std::nullopt;
    if (from->datum == to->datum) return std::nullopt;
    // The list comes before the closeness test, so a shift listed between NAD83 and WGS 84 is
    // applied although that pair would otherwise get none. A listed shift without a usable
    // operation is passed over. The one returned may run from `to` to `from`, as Links accepts
    // both directions, so the caller must check which way it leads.
    if (auto listed = ShiftList::ProcessWide()->Find(from->datum, to->datum); listed && listed->Operation())
        return listed;
    if (IsCloseToWgs84(from->datum) && IsCloseToWgs84(to->datum)) return std::nullopt;
    return DatumShift{GeographicOf(from), GeographicOf(to)};
}

const std::shared_ptr<ShiftList>& ShiftList::ProcessWide() {
    static const auto list = std::make_shared<ShiftList>();
    return list;
}

void ShiftList::Add(const Entry& entry) {
    const std::lock_guard lock(mutex_);
    // A pair counts as the same in either direction: adding A to B and then B to A leaves one
    // entry, the second, in the first one's place.
    const auto rival = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& held) {
        return held.shift.Links(entry.shift.from->datum, entry.shift.to->datum);
    });
    if (rival == entries_.end()) {
        entries_.push_back(entry);
    } else {
        *rival = entry;
    }
}

void ShiftList::Clear() {
    const std::lock_guard lock(mutex_);
    entries_.clear();
}

size_t ShiftList::Count() const {
    const std::lock_guard lock(mutex_);
    return entries_.size();
}

std::optional<ShiftList::Entry> ShiftList::At(size_t index) const {
    const std::lock_guard lock(mutex_);
    if (index >= entries_.size()) return std::nullopt;
    // A copy, so it stays valid when another thread clears or changes the list.
    return entries_[index];
}

std::optional<DatumShift> ShiftList::Find(const DatumDescription& a, const DatumDescription& b) const {
    const std::lock_guard lock(mutex_);
    for (const Entry& entry : entries_) {
        if (entry.shift.Links(a, b)) return entry.shift;
    }
    return std::nullopt;
}

}  // namespace oxar::suite
