/*
 * Declares the shared base of north arrows, which caches an angle and refreshes it as the view of
 * its map changes. It listens to the map's display transformation through followed_, and the
 * events that can alter the angle lead to TurnAndNotify. Derived classes supply the colour
 * handling, may replace RecomputeAngle, and call the read and write parts from their own
 * persistence.
 */
#pragma once

#include "oxar/carto/north_arrow.h"
#include "surrounds/followed_transformation.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {

/// The angle of a north arrow, kept up to date with the rotation and the projection of its map.
class BaseNorthArrow : public SurroundWith<INorthArrow2, Inherited<INorthArrow>, IGraphicsComposite, ITransformEvents> {
public:
    OXAR_CLASS_NAME(BaseNorthArrow);

    explicit BaseNorthArrow(IUnknown* outer);

    HRESULT SetMap(IMap* map) override;

    // INorthArrow2
    HRESULT SetColor(IColor* color) override;
    // Returns the cached value; nothing is computed here.
    HRESULT GetAngle(double* degrees) override { return CopyOut(angle_, degrees); }
    HRESULT GetCalibrationAngle(double* degrees) override { return CopyOut(calibration_angle_, degrees); }
    HRESULT SetCalibrationAngle(double degrees) override;
    HRESULT GetReferencePoint(IPoint** point) override { return reference_point_.CopyTo(point); }
    HRESULT SetReferencePoint(IPoint* point) override { return Store(reference_point_, point); }
    HRESULT SetAngleMode(NorthAngleMode mode) override;
    HRESULT GetAngleMode(NorthAngleMode* mode) override { return CopyOut(mode_, mode); }

    // IGraphicsComposite
    HRESULT GetGraphics(IDisplay* display, IUnknown* bounds, IEnumElement** elements) override {
        return EnumElements(display, bounds, elements);
    }

    // ITransformEvents
    HRESULT BoundsChanged(IDisplayTransformation*) override { return TurnAndNotify(); }
    // Panning matters because true north is measured at the centre of the visible bounds when
    // there is no reference point.
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return TurnAndNotify(); }
    // The device frame, the resolution and the units play no part in MapAngle, so these events are
    // ignored.
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return S_OK; }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT RotationChanged(IDisplayTransformation*) override { return TurnAndNotify(); }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return S_OK; }

protected:
    static constexpr uint64_t kArrowPartSize = 283;
    static constexpr double kDefaultSize = 72;

    // Called by SetMap for a non-null map and by TurnAndNotify. An override must leave its result
    // in angle_, which GetAngle returns and the stream stores.
    virtual void RecomputeAngle();
    // Only stores the colour; SetColor marks the change and notifies afterwards.
    virtual void PutColor(IColor* color) = 0;

    // Must mirror WriteArrowPart value for value.
    void ReadArrowPart(StreamReader& in);
    void WriteArrowPart(StreamWriter& out);

    double size_ = kDefaultSize;
    double angle_ = 0;

private:
    VARIANT_BOOL GetBoundsFlag() override { return VARIANT_TRUE; }
    void ConnectToMap() override { followed_.Connect(BoundMap(), this); }
    void DisconnectFromMap() override { followed_.Disconnect(); }

    /// The angle before calibration.
    double MapAngle() const;
    HRESULT TurnAndNotify();

    NorthAngleMode mode_ = NorthAngleMode::TrueNorth;
    // In degrees, subtracted from the map's angle.
    double calibration_angle_ = 0;
    // Null means that the centre of the visible bounds is used.
    ComPtr<IPoint> reference_point_;
    FollowedTransformation followed_;
};

}  // namespace oxar::carto
