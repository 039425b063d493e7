/// Owners for PROJ's objects. Each belongs to the thread that made it.
#pragma once

#include <proj.h>

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "oxar/suite/coordinates.h"

namespace oxar::suite {

/// Readies SQLite, which PROJ and GDAL share, before either opens a database. Its memory statistics are left off: they
/// take one lock for the whole process at every allocation, and threads that draw would queue for it.
void StartSqlite();

/// The calling thread's context. Its database is opened only when something is looked up.
PJ_CONTEXT* ProjContext();

using ProjPtr = std::shared_ptr<PJ>;

/// Takes over the result of a PROJ call, which may be null. The object keeps its context alive.
ProjPtr OwnProj(PJ* result);

/// The thread's operation for `key`; `make` is called when it has none.
ProjPtr CachedOperation(const std::string& key, const std::function<ProjPtr()>& make);

/// The operation with longitude or easting first at both ends; null for null.
ProjPtr LongitudeFirst(const ProjPtr& operation);

/// Points that cannot be converted become infinite, as all do without an operation.
void RunOperation(PJ* operation, PJ_DIRECTION direction, std::span<WKSPoint> points);

}  // namespace oxar::suite
