/// What the plain display and the screen display share.
#pragma once

#include <cairo.h>

#include "framework/connection_points.h"
#include "oxar/suite/display.h"
#include "oxar/suite/symbols.h"
#include "oxar/suite/time.h"
#include "suite/display/transformation.h"

namespace oxar::suite {

/// Draws on the device context it is given. Callers treat every display as if it had a screen display's methods,
/// so they are all here, answering as for no window and no caches.
class Display : public Implements<ConnectionPointContainer, Mixin<IScreenDisplay2>, Inherited<IDisplay>,
                                  IDisplayClipArea, IDisplayTimeFilter, Inherited<IDisplayTime>> {
public:
    explicit Display(IUnknown* outer);
    // Lifts a clip that is still in place because a drawing never came to FinishDrawing.
    ~Display() override;

    // IDisplay
    HRESULT GetTransformation(IDisplayTransformation** transformation) override {
        return transformation_.CopyTo(transformation);
    }
    // Copies the state into the display's own transformation, so later changes to the argument
    // have no effect here. The clip is laid anew because the frame may have moved. An object
    // without ITransformationState is refused.
    HRESULT SetTransformation(IDisplayTransformation* transformation) override;
    HRESULT GetInvalidArea(IGeometry** area) override { return CopyOut<IGeometry>(nullptr, area); }
    // Gives a new, empty set at each call, so what a caller adds to it does not reach the display.
    HRESULT GetExcludedEnvelopes(ISet** envelopes) override;
    HRESULT GetClipGeometry(IGeometry** clip) override { return clip_.CopyTo(clip); }
    // Takes effect at once, even in the middle of a drawing. Null leaves only the clip to the
    // drawn area.
    HRESULT SetClipGeometry(IGeometry* clip) override;
    HRESULT GetFilter(IDisplayFilter** filter) override { return filter_.CopyTo(filter); }
    HRESULT SetFilter(IDisplayFilter* filter) override { return Store(filter_, filter); }
    // Ignores the cache, as there are none, and refuses a device context that has no Cairo
    // context. FinishDrawing must follow, to take the clip off the device context again.
    HRESULT StartDrawing(OLE_HANDLE dc, CacheId cache) override;
    HRESULT GetDeviceContext(OLE_HANDLE* dc) override { return CopyOut(dc_, dc); }
    // Answers S_FALSE, which is not a failure, when no drawing was under way.
    HRESULT FinishDrawing() override;
    HRESULT SetSymbol(ISymbol* symbol) override { return Store(symbol_, symbol); }
    // Needs a shape, a symbol and a started drawing; a missing shape gives E_INVALIDARG, either of
    // the others E_UNEXPECTED.
    HRESULT DrawShape(IGeometry* shape) override;
    // The anchor must be a point, and the current symbol must be a text symbol as well.
    HRESULT DrawText(IGeometry* anchor, BSTR text) override;
    // Made when first asked for and then kept, so callers share one object until SetSettings
    // replaces it.
    HRESULT GetSettings(IDisplaySettings** settings) override;
    HRESULT SetSettings(IDisplaySettings* settings) override { return Store(settings_, settings); }

    // IScreenDisplay and IScreenDisplay2
    HRESULT SetWindow(OLE_HANDLE) override { return E_NOTIMPL; }
    HRESULT GetWindow(OLE_HANDLE* window) override { return CopyOut(OLE_HANDLE{0}, window); }
    HRESULT AddCache(CacheId*) override { return E_NOTIMPL; }
    HRESULT RemoveCache(CacheId) override { return E_NOTIMPL; }
    HRESULT GetCacheCount(int16_t*) override { return E_NOTIMPL; }
    HRESULT RemoveAllCaches() override { return E_NOTIMPL; }
    HRESULT GetCacheDeviceContext(CacheId, OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT GetOpenCache(CacheId*) override { return E_NOTIMPL; }
    HRESULT SetSharesWindow(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetSharesWindow(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT BeginFullDraw() override { return E_NOTIMPL; }
    HRESULT EndFullDraw() override { return E_NOTIMPL; }
    HRESULT SetShowScrollBars(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetShowScrollBars(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetScaleContents(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetSuppressEvents(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT GetSuppressEvents(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT GetManaged(VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT SetManaged(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT SetCancelTracker(ITrackCancel*) override { return E_NOTIMPL; }
    // There is no window to redraw, but S_FALSE still passes a SUCCEEDED test, so callers need not
    // treat this display apart.
    HRESULT Invalidate(IGeometry*, VARIANT_BOOL, CacheId) override { return S_FALSE; }
    // With no cache to hold a picture, everything counts as out of date, which tells a caller to
    // draw.
    HRESULT IsCacheDirty(CacheId, VARIANT_BOOL* dirty) override { return CopyOut(true, dirty); }
    HRESULT DrawCache(OLE_HANDLE, CacheId, const RECT*, const RECT*) override { return E_NOTIMPL; }
    HRESULT GetBackgroundColor(OLE_COLOR*) override { return E_NOTIMPL; }
    HRESULT SetBackgroundColor(OLE_COLOR) override { return E_NOTIMPL; }
    HRESULT DiscardCache(CacheId) override { return E_NOTIMPL; }

    // IDisplayClipArea
    HRESULT GetClipArea(IGeometry** area) override;

    // IDisplayTimeFilter
    HRESULT GetTimeValue(ITimeValue** value) override { return time_.CopyTo(value); }
    // The display only keeps the time settings for others to read; its own drawing methods do not
    // consult them.
    HRESULT SetTimeValue(ITimeValue* value) override { return Store(time_, value); }
    HRESULT GetTimeReference(ITimeReference** reference) override { return time_reference_.CopyTo(reference); }
    HRESULT SetTimeReference(ITimeReference* reference) override { return Store(time_reference_, reference); }
    HRESULT GetTimeRelation(oxarTimeRelation* relation) override { return CopyOut(time_relation_, relation); }
    HRESULT SetTimeRelation(oxarTimeRelation relation) override { return Store(time_relation_, relation); }

protected:
    const DisplayTransformation& Transformation() const { return *transformation_; }
    // The device context doubles as the state: StartDrawing sets it, FinishDrawing puts it back to
    // 0.
    bool IsDrawing() const { return dc_ != 0; }

private:
    // Lifts the old clip before laying the new one, because Cairo can only narrow a clip; a wider
    // one needs the saved state back first.
    void ApplyClip();
    // Does nothing without a clip, so that the destructor, FinishDrawing and ApplyClip can call it
    // at any time. It also undoes other changes made to the context's state since the clip was
    // laid.
    void LiftClip();
    // Runs `draw` directly when there is no filter. Otherwise it draws into a group shown at the
    // filter's opacity, where 255 is opaque and 51 gives 0.2.
    template <class Draw>
    HRESULT DrawThroughFilter(Draw draw);

    // One object for the display's whole life, never null: SetTransformation changes its content,
    // not the pointer.
    ComPtr<DisplayTransformation> transformation_ = Make<DisplayTransformation>();
    OLE_HANDLE dc_ = 0;
    cairo_t* clipped_ = nullptr;  // Counted, since a draw that ends in an exception may outlive its device context.
    // Null when the drawing is clipped to the drawn area alone.
    ComPtr<IGeometry> clip_;
    ComPtr<ISymbol> symbol_;
    ComPtr<IDisplayFilter> filter_;
    ComPtr<IDisplaySettings> settings_;
    ComPtr<ITimeValue> time_;
    ComPtr<ITimeReference> time_reference_;
    oxarTimeRelation time_relation_ = oxarTimeIncludesBothEnds;
};

/// A display without a window or caches, for output and for measuring.
class PlainDisplay final : public Display {
public:
    OXAR_CLASS(PlainDisplay, CLSID_PlainDisplay);
    using Display::Display;
};

}  // namespace oxar::suite
