// Questions about a map that can be answered through its public interfaces.
#pragma once

#include <string>
#include <string_view>

#include "oxar/com/automation.h"

namespace oxar {

struct IDisplayTransformation;
struct IEnvelope;
struct IGeometry;
struct IMap;
struct ISpatialReference;

/// The display transformation of the map's screen display.
ComPtr<IDisplayTransformation> GetTransform(IMap* map);

/// The envelope of everything that the map's frame shows; a copy.
ComPtr<IEnvelope> GetOutputExtent(IMap* map);

/// A new polygon of what the map shows: its frame or, with `full_extent`, its full extent. With `clipped`, only the
/// part inside the map's clip geometry.
ComPtr<IGeometry> GetMapShape(IMap* map, bool full_extent, bool clipped);

/// Projects a geometry, which may be null, in place. Where nothing of it can be shown in the new reference it
/// takes the place of `fallback`, when that is given.
void ChangeSpatialReference(IGeometry* geometry, ISpatialReference* from, ISpatialReference* to,
                            IEnvelope* fallback = nullptr);

/// Drops the selection sets that hold nothing, of the map's layers and, `with_tables`, of its standalone tables.
void ClearZeroSelections(IMap* map, bool with_tables);

/// The distinct credits of the map's visible service layers, or of all of them `with_hidden`, after the title and
/// its separator. Empty when there are no credits; no separator follows an empty title.
std::u16string GetServiceLayerCredits(IMap* map, std::u16string_view title, bool with_hidden,
                                      std::u16string_view separator);

/// Whether counting a table's rows is cheap enough to be done only to show progress.
bool CanGetRowCount(IUnknown* table);

/// Now, in universal time, as VT_DATE.
Variant GetCurrentDate();

}  // namespace oxar
