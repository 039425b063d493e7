/// Remembering how the view looked, once for a window and once for a frame on a page.

#include "map/map.h"
#include "oxar/suite/geometry_helpers.h"
#include "platform/kernos/units.h"

namespace oxar::carto {
namespace {

bool HasArea(const RECT& rect) {
    // Both comparisons are strict: {0, 0, 800, 600} has an area, while {10, 10, 10, 50} and the
    // zeroed frame of a cleared record have none.
    return rect.left < rect.right && rect.top < rect.bottom;
}

WKSEnvelope ToInches(const WKSEnvelope& bounds, oxarUnits units) {
    // The corners are converted one by one, so the position is kept along with the size: 0 to 254
    // millimetres becomes 0 to 10 inches.
    const auto convert = [units](double value) { return ConvertUnits(value, units, oxarInches); };
    return {convert(bounds.XMin), convert(bounds.YMin), convert(bounds.XMax), convert(bounds.YMax)};
}

}  // namespace

ViewStateRecord& Map::CurrentViewState() {
    // The second record serves the page frame, while the output switch is on, and the first serves
    // the window. A save and its restore must therefore run with the same switch value to meet the
    // same record.
    return view_states_.records[Get(this, &IMap::GetOutputSwitch) ? 1 : 0];
}

HRESULT Map::SaveViewState() {
    SyncDisplayTransformation();
    const double scale = MapScale();
    // A scale of 0 means there is no usable view yet, so the earlier record is kept.
    if (scale == 0) return S_OK;
    const auto transformation = Transformation();
    CurrentViewState() = {.extent = CloneOf(extents_.visible),
                          .bounds = Get(transformation, &IDisplayTransformation::GetVisibleBounds),
                          .frame = Get(transformation, &IDisplayTransformation::GetDeviceFrame),
                          .scale = scale};
    return S_OK;
}

HRESULT Map::ClearViewStates(VARIANT_BOOL clear_scales) {
    for (ViewStateRecord& record : view_states_.records) ClearViewState(record, clear_scales);
    return S_OK;
}

void Map::ClearViewState(ViewStateRecord& record, bool clear_scale) {
    // Restoring changes the transformation, and a clear that this sets off must not wipe the
    // record in use.
    if (view_states_.restoring || view_states_.hold) return;
    // A kept scale outlives the rest: a record at 24000 then restores only that scale.
    record = {nullptr, nullptr, RECT{}, clear_scale ? 0 : record.scale};
}

HRESULT Map::RestoreViewState() {
    const auto transformation = Transformation();
    if (!transformation) return E_FAIL;
    const ScopedValue restoring(view_states_.restoring, true);
    const ViewStateRecord record = CurrentViewState();
    const bool scales_contents = Get(display_.screen, &IScreenDisplay::GetScaleContents);

    if (record.bounds) transformation->SetVisibleBounds(record.bounds);
    if (scales_contents && record.scale != 0) transformation->SetScale(record.scale);

    const RECT frame = Get(transformation, &IDisplayTransformation::GetDeviceFrame);
    // If the window went from 800 by 600 to 1024 by 768, the bounds are applied again to the new
    // frame and the old extent is left out. With an unchanged frame, the saved extent fits as it
    // was.
    if (HasArea(record.frame) && HasArea(frame) && record.frame != frame) {
        if (record.bounds) transformation->SetVisibleBounds(record.bounds);
    } else if (record.extent) {
        extents_.visible = record.extent;
    }
    // Where the contents do not follow the window's size, the scale wins over the bounds.
    if (!scales_contents && record.scale != 0) transformation->SetScale(record.scale);
    SyncDisplayTransformation();
    return S_OK;
}

HRESULT Map::SetViewStateHold(VARIANT_BOOL hold) {
    // A hold only stops records from being cleared; `SaveViewState` still overwrites them.
    return Store(view_states_.hold, hold);
}

HRESULT Map::SetFrameGeometry(IGeometry* geometry, oxarUnits units) {
    if (units == oxarUnknownUnits) return E_INVALIDARG;
    frame_.geometry = CloneOf(geometry);
    frame_.units = units;

    const auto frame = Transformation().As<ITransformationFrame>();
    if (!frame) return S_OK;
    // The geometry is kept in either case, but it shapes the display only while the output switch
    // is on.
    if (!frame_.geometry || !Get(this, &IMap::GetOutputSwitch)) {
        frame->SetFrameInches(nullptr);
        return S_OK;
    }
    const WKSEnvelope inches = ToInches(BoundsOf(Get(frame_.geometry, &IGeometry::GetEnvelope)), units);
    frame->SetFrameInches(MakeEnvelope(inches));
    // An empty envelope has no usable width or height, so its size is given as 0 by 0.
    return inches.IsEmpty() ? SetFrameSize(0, 0) : SetFrameSize(inches.Width(), inches.Height());
}

HRESULT Map::GetFrameGeometry(IGeometry** geometry, oxarUnits* units) {
    if (!geometry || !units) return E_POINTER;
    *units = frame_.units;
    return CloneOf(frame_.geometry).CopyTo(geometry);
}

}  // namespace oxar::carto
