#pragma once

#include "oxar/carto/active_view.h"
#include "oxar/carto/insets.h"
#include "platform/os/gdi.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {

/// What the magnifier and the image inset share: their extents and scale, their frame and their stream.
class Inset : public SurroundWith<IMapInset, IMapInset2> {
public:
    explicit Inset(IUnknown* outer);

    // IMapInset and IMapInset2
    HRESULT SetMap(IMap* map) override;
    HRESULT GetIcon(OLE_HANDLE* bitmap) override { return CopyOut(ToOleHandle(icon_.get()), bitmap); }
    HRESULT GetSourceExtent(IEnvelope** extent) override { return CloneOf(source_extent_).CopyTo(extent); }
    HRESULT PutSourceExtent(IEnvelope* extent) override;
    HRESULT GetInsetExtent(IEnvelope** extent) override { return CloneOf(inset_extent_).CopyTo(extent); }
    HRESULT PutInsetExtent(IEnvelope* extent) override;
    HRESULT GetLive(VARIANT_BOOL* live) override { return CopyOut(IsLive(), live); }
    HRESULT PutLive(VARIANT_BOOL live) override = 0;
    HRESULT GetScaleMode(VARIANT_BOOL* by_scale) override { return CopyOut(mode_ != Mode::Zoom, by_scale); }
    HRESULT GetZoomPercent(double* percent) override { return CopyOut(zoom_percent_, percent); }
    HRESULT PutZoomPercent(double percent) override;
    HRESULT GetInsetScale(double* scale) override { return CopyOut(inset_scale_, scale); }
    HRESULT PutInsetScale(double scale) override;
    HRESULT GetCaption(BSTR* caption) override;
    HRESULT UpdateInsetExtent() override;
    HRESULT GetLimitExtent(IEnvelope** extent) override { return limit_extent_.CopyTo(extent); }
    HRESULT PutLimitExtent(IEnvelope* extent) override;
    HRESULT GetReferenceScale(double* scale) override { return CopyOut(reference_scale_, scale); }
    HRESULT PutReferenceScale(double scale) override { return Store(reference_scale_, scale); }
    HRESULT GetFrameRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) override;
    HRESULT PutFrameRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

    HRESULT GetDefaultWidth(int32_t* width) override { return CopyOut(kDefaultInsetSide, width); }
    HRESULT GetDefaultHeight(int32_t* height) override { return CopyOut(kDefaultInsetSide, height); }

protected:
    /// Gives the map the inset's reference scale, when it has one, for as long as it lives.
    class ReferenceScaleScope {
    public:
        ReferenceScaleScope(IMap* map, double scale);
        ReferenceScaleScope(const ReferenceScaleScope&) = delete;
        ReferenceScaleScope& operator=(const ReferenceScaleScope&) = delete;
        ~ReferenceScaleScope();

    private:
        ComPtr<IDisplayTransformation> transformation_;
        double previous_;
    };

    /// Whether the inset extent is worked out and fitted only when it is needed.
    virtual bool DefersExtent() const = 0;
    /// Holds the inset extent to the limit extent, which is set.
    virtual void ApplyLimit() = 0;
    /// Runs before the sinks hear of a new source extent.
    virtual void OnSourceExtentChanged() {}

    static void RememberZoomPercent(double percent);

    bool IsLive() const { return live_ != 0; }
    /// Null while unbound, and when the extents could not be created.
    ComPtr<IActiveView> MapView() const;
    /// Limits the inset extent, widens it to the shape of the frame, and notes its centre and scale.
    void FitExtentToFrame();
    void NoteCenter();
    /// The scale at which the frame shows the inset extent; 0 without a map or a frame.
    double ComputeScale() const;
    /// Takes the frame from the bounds on a page, or else from the display, which is then the inset's own.
    void TakeFrame(IDisplay* display, IEnvelope* bounds);
    void DrawMap(IDisplay* display, ITrackCancel* tracker);

    double inset_scale_ = 0;
    double reference_scale_ = 0;
    int32_t live_ = 1;
    ComPtr<IEnvelope> inset_extent_ = MakeEnvelope();
    ComPtr<IPoint> center_;
    ComPtr<IEnvelope> limit_extent_;

private:
    static constexpr int32_t kDefaultInsetSide = 250;

    /// What the inset extent follows.
    enum class Mode : int32_t { Zoom = 0, Scale = 1 };

    void BuildElements(IDisplay*, IEnvelope*) override {}
    void ResizeToBounds(const WKSEnvelope&, oxarUnits, const WKSEnvelope&, oxarUnits) override {}
    /// Leaves the inset scale alone, so that a copy equals its original.
    void SetMapWhileCopying(IMap* map) override { SurroundWith::SetMap(map); }

    void ExtentFromZoom();
    void ExtentFromScale();
    void TakeSourceExtent(double ratio);

    Mode mode_ = Mode::Zoom;
    double zoom_percent_;
    ComPtr<IEnvelope> source_extent_ = MakeEnvelope();
    RECT frame_{};
    UniqueBitmap icon_;
};

/// Whether the display shows a page on which the inset lies, and is not the inset's own.
bool IsPage(IDisplay* display);

}  // namespace oxar::carto
