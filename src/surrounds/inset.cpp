/*
 * Keeps an inset's extents, frame and scale in step, draws the map through it and stores its
 * state. The inset extent comes from the source extent by a zoom percentage or a ratio of scales;
 * fitting then limits it, widens it to the frame's proportions and notes its centre and scale.
 * Fitting needs a frame in device units: while that is empty, nothing is widened. Subclasses
 * choose through their hooks whether fitting is deferred and how the limit acts.
 */
#include "surrounds/inset.h"

#include <algorithm>
#include <cmath>

#include "framework/device.h"
#include "oxar/carto/map_admin.h"
#include "platform/kernos/settings.h"
#include "platform/kernos/units.h"
#include "platform/os/windows.h"
#include "resources/images.h"
#include "resources/texts.h"
#include "surrounds/followed_transformation.h"

namespace oxar::carto {
namespace {

constexpr const WCHAR* kSettingsKey = u"Software\\OXAR\\Pentar\\Settings";
constexpr const WCHAR* kZoomSetting = u"MagnifierZoom";
constexpr int32_t kDefaultZoomPercent = 400;

constexpr int16_t kVersionWithLimits = 2;

/// `box`, grown about its centre to the proportions of a frame.
WKSEnvelope WidenedTo(WKSEnvelope box, double frame_width, double frame_height) {
    // Device units per map unit on each axis. The smaller one is kept and the other axis grows, so
    // nothing of the box is lost. A box of 100 by 100 in a frame of 200 by 100 gives sx = 2 and sy
    // = 1; 50 is added at the left and at the right, and the box becomes 200 by 100.
    const double sx = frame_width / box.Width();
    const double sy = frame_height / box.Height();
    if (sy > sx) {
        box.Expand(0, (frame_height / sx - box.Height()) / 2);
    } else {
        box.Expand((frame_width / sy - box.Width()) / 2, 0);
    }
    return box;
}

void PutBounds(IEnvelope* envelope, const WKSEnvelope& bounds) {
    if (envelope) envelope->PutWKSCoords(&bounds);
}

void ReadExtent(StreamReader& in, ComPtr<IEnvelope>& extent) {
    in.Read(extent);
    // An extent that is missing from the stream becomes a new envelope, because PutBounds fills an
    // existing object and skips null.
    if (!extent) extent = MakeEnvelope();
}

}  // namespace

Inset::Inset(IUnknown* outer)
    : SurroundWith(outer),
      zoom_percent_(GetRegInt(kSettingsKey, kZoomSetting, kDefaultZoomPercent)),
      icon_(LoadImageBitmap(ImageId::Magnifier)) {
    name_ = LoadText(TextId::Magnifier);
}

void Inset::RememberZoomPercent(double percent) {
    const double whole = std::round(percent);
    // The range is checked before the cast, since converting a double that does not fit an int32_t
    // is undefined. NaN fails the comparisons and is not stored either. A value of 249.6 is stored
    // as 250.
    if (whole >= INT32_MIN && whole <= INT32_MAX) WriteRegInt(kSettingsKey, kZoomSetting, static_cast<int32_t>(whole));
}

HRESULT Inset::SetMap(IMap* map) {
    constexpr double kFirstScaleRatio = 0.25;
    // Only an inset whose scale is still 0 takes one from the map: at a map scale of 10000 it
    // starts at 2500.
    if (inset_scale_ == 0) inset_scale_ = Get(map, &IMap::GetMapScale) * kFirstScaleRatio;
    return SurroundWith::SetMap(map);
}

ComPtr<IActiveView> Inset::MapView() const {
    return inset_extent_ ? As<IActiveView>(BoundMap()) : nullptr;
}

HRESULT Inset::GetCaption(BSTR* caption) {
    return CopyOut(LoadText(IsLive() ? TextId::LiveInsetDescription : TextId::SnapshotInsetDescription), caption);
}

HRESULT Inset::PutSourceExtent(IEnvelope* extent) {
    if (!extent) return E_POINTER;
    source_extent_ = MakeEnvelope(BoundsOf(extent), Get(extent, &IGeometry::GetSpatialReference));
    // An inset extent that already shows something is not overwritten here.
    if (IsEmptyGeometry(inset_extent_)) {
        PutBounds(inset_extent_, BoundsOf(extent));
        FitExtentToFrame();
    }
    OnSourceExtentChanged();
    FireSurroundChanged();
    return S_OK;
}

HRESULT Inset::PutInsetExtent(IEnvelope* extent) {
    // Copied before any member changes, so the earlier extent stays when no copy can be made.
    auto copy = CloneOf(extent);
    if (!copy) return E_INVALIDARG;
    inset_extent_ = std::move(copy);
    FitExtentToFrame();
    return S_OK;
}

HRESULT Inset::PutZoomPercent(double percent) {
    zoom_percent_ = percent;
    mode_ = Mode::Zoom;
    if (!DefersExtent()) UpdateInsetExtent();
    FireSurroundChanged();
    return S_OK;
}

HRESULT Inset::PutInsetScale(double scale) {
    // The extent is not recomputed here; UpdateInsetExtent turns the scale into an extent.
    inset_scale_ = scale;
    mode_ = Mode::Scale;
    FireSurroundChanged();
    return S_OK;
}

HRESULT Inset::PutLimitExtent(IEnvelope* extent) {
    // Holds the caller's object itself, not a copy. Null lifts the limit for later fits.
    limit_extent_ = extent;
    FitExtentToFrame();
    return S_OK;
}

HRESULT Inset::GetFrameRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (!left || !top || !right || !bottom) return E_POINTER;
    *left = frame_.left;
    *top = frame_.top;
    *right = frame_.right;
    *bottom = frame_.bottom;
    return S_OK;
}

HRESULT Inset::PutFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    // The corners may come in any order: 300, 200, 100, 50 is stored as left 100, top 50, right
    // 300 and bottom 200, so that width and height are not negative.
    frame_ = {std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    FitExtentToFrame();
    return S_OK;
}

HRESULT Inset::UpdateInsetExtent() {
    if (mode_ == Mode::Zoom) {
        ExtentFromZoom();
    } else {
        ExtentFromScale();
    }
    return S_OK;
}

void Inset::ExtentFromZoom() {
    constexpr double kFullSize = 100;
    // A zoom of 400 gives a ratio of 0.25, so the inset shows a quarter of the source's width and
    // height. A zoom of 0 gives infinity, which TakeSourceExtent does not apply.
    TakeSourceExtent(kFullSize / zoom_percent_);
    inset_scale_ = ComputeScale();
}

void Inset::ExtentFromScale() {
    // An inset scale of 2500 on a map at 10000 also gives 0.25. A map scale of 0 makes the ratio
    // infinite or NaN, and the source extent is then taken at full size.
    TakeSourceExtent(inset_scale_ / Get(BoundMap(), &IMap::GetMapScale));
}

void Inset::TakeSourceExtent(double ratio) {
    WKSEnvelope box = BoundsOf(source_extent_);
    if (IsUsableFactor(ratio)) box.Expand(ratio, ratio, /*as_ratio=*/true);
    PutBounds(inset_extent_, box);
    if (!DefersExtent()) FitExtentToFrame();
}

void Inset::FitExtentToFrame() {
    if (IsEmptyGeometry(inset_extent_)) return;
    // The limit comes before the widening, so the finished extent may reach beyond it where the
    // frame's shape demands that.
    if (limit_extent_) ApplyLimit();
    if (!IsRectEmpty(&frame_)) {
        const double width = static_cast<double>(frame_.right) - frame_.left;
        const double height = static_cast<double>(frame_.bottom) - frame_.top;
        PutBounds(inset_extent_, WidenedTo(BoundsOf(inset_extent_), width, height));
    }
    NoteCenter();
    // Replaces a scale that was set by hand with the one the widened extent really has in the
    // frame.
    inset_scale_ = ComputeScale();
}

void Inset::NoteCenter() {
    center_ = Get(inset_extent_.As<IArea>(), &IArea::GetCentroid);
}

double Inset::ComputeScale() const {
    const auto screen = ScreenTransformationOf(BoundMap());
    // A frame without width would make the division below a division by zero.
    if (!screen || frame_.left == frame_.right) return 0;

    double resolution = Get(screen, &IDisplayTransformation::GetResolution);
    if (resolution == 0) resolution = GetDeviceDpiY(ScreenDcHolder().Get());
    const double ground_inches = ConvertUnits(Get(inset_extent_, &IEnvelope::GetWidth),
                                              Get(screen, &IDisplayTransformation::GetUnits), oxarInches);
    // A frame 500 pixels wide at 100 per inch measures 5 inches; an extent 50000 inches wide then
    // has a scale of 10000.
    const double frame_inches = (static_cast<double>(frame_.right) - frame_.left) / resolution;
    return ground_inches / frame_inches;
}

bool IsPage(IDisplay* display) {
    return Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetIsPage);
}

void Inset::TakeFrame(IDisplay* display, IEnvelope* bounds) {
    if (IsPage(display)) {
        frame_ = DeviceRectOf(display, bounds);
        return;
    }
    frame_ = Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetDeviceFrame);
    // In a window the inset is a second view of the map, not a print of it.
    const auto admin = As<IMapAdmin2>(BoundMap());
    if (admin && Supports<IScreenDisplay>(display)) {
        admin->DrawNextGraphicSelection();
        admin->SkipNextForegroundNotice();
    }
}

void Inset::DrawMap(IDisplay* display, ITrackCancel* tracker) {
    constexpr int32_t kDeviceDpi = 0;
    if (const auto view = MapView())
        view->Output(Get(display, &IDisplay::GetDeviceContext), kDeviceDpi, &frame_, inset_extent_, tracker);
}

// A scale of 0 means that the inset has no reference scale of its own. No transformation is taken
// then, and neither this nor the destructor touches the map. The transformation is declared before
// the previous scale, which is read from it.
Inset::ReferenceScaleScope::ReferenceScaleScope(IMap* map, double scale)
    : transformation_(scale != 0 ? ScreenTransformationOf(map) : nullptr),
      previous_(Get(transformation_, &IDisplayTransformation::GetReferenceScale)) {
    if (transformation_) transformation_->SetReferenceScale(scale);
}

Inset::ReferenceScaleScope::~ReferenceScaleScope() {
    if (transformation_) transformation_->SetReferenceScale(previous_);
}

HRESULT Inset::Load(IStream* stream) {
    StreamReader in(stream);
    const int16_t version = ReadAnyVersion(in);
    ReadSurroundPart(in);
    in.Read(mode_, zoom_percent_, inset_scale_, live_);
    ReadExtent(in, source_extent_);
    ReadExtent(in, inset_extent_);
    // Older streams end before these two members, which then keep the values they had.
    if (version >= kVersionWithLimits) in.Read(reference_scale_, limit_extent_);
    OXAR_RETURN_IF_FAILED(in.Result());

    // The centre is not in the stream, so it is derived from the extent just read.
    NoteCenter();
    // Goes last, so that SetMap sees the scale from the stream and replaces it only when it is 0.
    return SetMap(BoundMap());
}

HRESULT Inset::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    const int16_t version = WriteSurroundVersion(out, {1, 1, 2});
    WriteSurroundPart(out);
    // Load reads in this same order, and the version written decides whether the last two members
    // follow.
    out.Write(mode_, zoom_percent_, inset_scale_, live_, source_extent_, inset_extent_);
    if (version >= kVersionWithLimits) out.Write(reference_scale_, limit_extent_);
    return out.Result();
}

}  // namespace oxar::carto
