/// The base of everything that is drawn around a map on a page.
#pragma once

#include "framework/connection_points.h"
#include "framework/kx_clone.h"
#include "framework/weak_ptr.h"
#include "oxar/carto/map.h"
#include "oxar/carto/surround.h"
#include "oxar/suite/basics.h"
#include "oxar/suite/dynamic_text.h"
#include "platform/kernos/streams.h"
#include "surrounds/element_helpers.h"

namespace oxar::carto {

class MapSurround;

/// What a changed event tells a sink that asks.
enum class ChangeReason : uint32_t { Contents = 0, Layout = 1, Option = 2 };

/// Lets a surround recognise another of this server's. Private to the server.
struct IOwnSurround : IUnknown {
    OXAR_INTERFACE_ID("B6C41F27-0D5E-4A93-8E1B-37F2A90C6D48");

    /// Without a reference.
    virtual HRESULT GetImplementation(MapSurround** surround) = 0;  // 3
};

/// A name, a map, a list of graphic elements and the cycle that keeps them up to date with the bounds that a page asks
/// for. A concrete surround says how large it is, builds its elements and draws them.
class MapSurround
    : public Implements<KXClone, IBoundsProperties, IQuerySize, IMapSurround, IMapSurroundAdmin, IGraphicAdmin,
                        IMapSurroundOverflow, IDynamicTextParserProperty, IDocumentVersionSupport, IOwnSurround> {
public:
    OXAR_CLASS_NAME(MapSurround);

    explicit MapSurround(IUnknown* outer);
    ~MapSurround() override;

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;

    // IMapSurround
    HRESULT GetMap(IMap** map) override { return CopyOut(BoundMap(), map); }
    HRESULT SetMap(IMap* map) override { return Store(map_, map); }
    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    HRESULT SetName(BSTR name) override;
    HRESULT GetIcon(OLE_HANDLE* bitmap) override { return CopyOut(OLE_HANDLE{}, bitmap); }
    HRESULT QueryBounds(IDisplay* display, IEnvelope* offered, IEnvelope* result) override;
    HRESULT FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) override;
    HRESULT DelayEvents(VARIANT_BOOL delay) override;
    HRESULT Invalidate() override { return Store(elements_out_of_date_, true); }
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override = 0;

    // IMapSurroundAdmin
    HRESULT SetMapAndReconnect(IMap* map) override;
    HRESULT GetSuppressEvents(VARIANT_BOOL* suppress) override { return CopyOut(events_.suppress, suppress); }
    HRESULT SetSuppressEvents(VARIANT_BOOL suppress) override { return Store(events_.suppress, suppress); }
    HRESULT DetachReferences(IObjectArray** references) override;
    HRESULT ReattachReferences(IObjectArray* references) override;
    HRESULT SetAnchorPoint(uint32_t anchor) override;
    HRESULT SetOption(VARIANT_BOOL on) override;
    HRESULT GetOption(VARIANT_BOOL* on) override { return CopyOut(GetOptionValue(), on); }
    HRESULT GetOptionText(BSTR* caption) override;
    HRESULT QueryAnchorOffset(IDisplay* display, IEnvelope* bounds, double* x, double* y) override;
    HRESULT GetChangeReason(uint32_t* reason) override;

    // IGraphicAdmin
    HRESULT SuspendGraphicUpdates(VARIANT_BOOL suspend) override;
    HRESULT AreGraphicUpdatesSuspended(VARIANT_BOOL* suspended) override { return CopyOut(suspension_.on, suspended); }

    // IBoundsProperties
    HRESULT GetKeepsProportions(VARIANT_BOOL* keeps) override { return CopyOut(GetBoundsFlag(), keeps); }
    HRESULT SetKeepsProportions(VARIANT_BOOL keeps) override { return Store(bounds_flag_, keeps); }
    HRESULT GetSizedByContent(VARIANT_BOOL* sized) override { return CopyOut(GetBoundsFlag2(), sized); }

    // IQuerySize, IMapSurroundOverflow, IDynamicTextParserProperty, IDocumentVersionSupport, IOwnSurround
    HRESULT QuerySize(double* width, double* height) override;
    HRESULT GetOverflow(VARIANT_BOOL* overflows) override { return CopyOut(false, overflows); }
    HRESULT GetParser(IDynamicTextFormatter** parser) override { return parser_.CopyTo(parser); }
    HRESULT SetParser(IDynamicTextFormatter* parser) override { return Store(parser_, parser); }
    HRESULT IsSupportedAtVersion(int32_t, VARIANT_BOOL* supported) override { return CopyOut(true, supported); }
    HRESULT GetSubstituteForVersion(int32_t, IUnknown** substitute) override { return CopyOut(nullptr, substitute); }
    HRESULT GetImplementation(MapSurround** surround) final { return Store(*surround, this); }

    // IClone: the map is held out of copies and comparisons.
    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone* source) override;
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;

    // IPersistStream: each class writes its version, then its base's part, then its own fields.
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(kSurroundPartSize, size); }

    virtual HRESULT GetDefaultWidth(int32_t* width) { return CopyOut(kDefaultSide, width); }
    virtual HRESULT GetDefaultHeight(int32_t* height) { return CopyOut(kDefaultSide, height); }

    /// Marks the elements out of date and fires the changed event. A forced event passes suppression and delay.
    void SetDirtyAndNotify(bool force = false, ChangeReason reason = ChangeReason::Contents);

    /// Null also when the map has been destroyed.
    IMap* BoundMap() const { return map_.Get(); }

protected:
    static constexpr uint64_t kSurroundPartSize = 255;
    /// Bounds that differ by no more than this many points are the same.
    static constexpr double kBoundsTolerance = 0.1;

    // What a concrete surround must supply.

    /// The size of a new surround, in points.
    virtual void GetInitialSize(double& width, double& height) = 0;
    /// Replaces `elements_`.
    virtual void BuildElements(IDisplay* display, IEnvelope* bounds) = 0;
    /// Changes the surround's own sizes so that the next build fits `to`.
    virtual void ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                                oxarUnits to_units) = 0;

    // What it may override.

    virtual VARIANT_BOOL GetBoundsFlag() { return bounds_flag_; }
    virtual VARIANT_BOOL GetBoundsFlag2() { return VARIANT_FALSE; }
    virtual WKSPoint GetAnchorOffset(IDisplay*, IEnvelope*) { return {}; }
    virtual bool FitsToFrame() { return false; }
    /// Takes the place of anchoring after a build, while `FitsToFrame`.
    virtual void FitToFrame(IDisplay*, WKSEnvelope) {}
    virtual void ConnectToMap() {}
    virtual void DisconnectFromMap() {}
    virtual void OnReferencesDetached(IObjectArray*) {}
    virtual void OnReferencesReattached(IObjectArray*) {}
    virtual void SetOptionValue(VARIANT_BOOL) {}
    virtual VARIANT_BOOL GetOptionValue() { return VARIANT_FALSE; }
    virtual BString GetOptionCaption() { return {}; }
    /// Takes what can be taken from a surround of another class.
    virtual void CopyFrom(IMapSurround* source);
    /// Unbinds and rebinds around a copy or a comparison, which must not cost the surround any of its contents.
    virtual void SetMapWhileCopying(IMap* map) { SetMap(map); }
    /// Runs on a clone, or on the target of an assignment from a surround of its class: takes what the stream does
    /// not carry but the original goes by.
    virtual void TakeWorkingStateOf(const MapSurround& /*original*/) {}
    /// Runs on a clone, or on the target of an assignment, once it has its map.
    virtual void OnCopied() {}

    // Events.

    void FireSurroundChanged(bool force = false, ChangeReason reason = ChangeReason::Contents);
    void FireBeforeDraw(IDisplay* display);
    void FireAfterDraw(IDisplay* display);
    /// Calls the sinks, whatever is suppressed, delayed or running.
    void DeliverSurroundChanged();
    VARIANT_BOOL EventsDelayed() const { return events_.delay; }

    // The map.

    /// `SetMap` for a surround that follows its map: reconnects and notifies, unless the map is the same.
    HRESULT ChangeMap(IMap* map);

    // The update cycle.

    /// Rebuilds, resizes or moves the elements, as far as they are out of date or a request is waiting.
    void UpdateElements(IDisplay* display, IEnvelope* bounds);
    /// The body of `IGraphicsComposite::GetGraphics`.
    HRESULT EnumElements(IDisplay* display, IUnknown* bounds, IEnumElement** elements);
    /// Draws the elements as they stand.
    void DrawElements(IDisplay* display, ITrackCancel* tracker);
    /// The natural size in page units, at the lower left corner of `corner` or else at the origin.
    WKSEnvelope ComputeInitialBounds(IDisplay* display, IEnvelope* corner);
    /// The requested bounds when the elements from `start` on cover nothing.
    WKSEnvelope GetElementsEnvelope(IDisplay* display, size_t start = 0) const;
    void AnchorInFrame(IDisplay* display, WKSEnvelope frame, oxarAnchorPointEnum anchor);
    /// Moves the requested bounds instead when the list is empty.
    void MoveBy(const ElementList& elements, double dx, double dy);
    /// Stretches the elements from one box to another; with `scale_symbols`, texts follow the height.
    void ScaleElements(const WKSEnvelope& from, const WKSEnvelope& to, bool scale_symbols);

    // The surround's part of a stream. Both do nothing after an earlier failure.

    void ReadSurroundPart(StreamReader& in);
    void WriteSurroundPart(StreamWriter& out);

    String name_;
    ElementList elements_;
    bool elements_out_of_date_ = true;
    /// What the elements covered after the last update.
    WKSEnvelope elements_envelope_ = WKSEnvelope::Empty();
    /// What the page has asked for and the next update will apply; otherwise empty.
    WKSEnvelope requested_bounds_ = WKSEnvelope::Empty();
    oxarAnchorPointEnum anchor_ = oxarAnchorBottomLeft;
    VARIANT_BOOL bounds_flag_ = VARIANT_FALSE;

private:
    static constexpr int32_t kDefaultSide = 100;

    /// What was raised while events were delayed.
    struct PendingEvents {
        bool changed = false;
        bool before_draw = false;
        bool after_draw = false;
        ChangeReason reason = ChangeReason::Contents;
        ComPtr<IDisplay> display;
    };

    struct EventState {
        ComPtr<IUnknown> container;  ///< The aggregated container's own unknown, which keeps it alive.
        ConnectionPointContainer* source = nullptr;
        VARIANT_BOOL suppress = VARIANT_FALSE;
        VARIANT_BOOL delay = VARIANT_FALSE;
        ChangeReason reason = ChangeReason::Contents;  ///< Of the event being delivered.
        PendingEvents pending;
    };

    /// The last update that was asked for while updates were suspended.
    struct Suspension {
        VARIANT_BOOL on = VARIANT_FALSE;
        ComPtr<IDisplay> display;
        ComPtr<IEnvelope> bounds;
    };

    void RebuildElements(IDisplay* display, IEnvelope* bounds);
    void ApplyRequestedBounds(IDisplay* display, IEnvelope* bounds);
    static void RebindWhileCopying(IMapSurround* surround, IMap* map);

    WeakPtr<IMap> map_;
    EventState events_;
    Suspension suspension_;
    /// The page units of the requested bounds and of the elements' envelope.
    oxarUnits bounds_units_ = oxarUnknownUnits;
    bool updating_ = false;
    ComPtr<IDynamicTextFormatter> parser_;
};

/// `MapSurround` with more interfaces, of which the first extends `IMapSurround` and is answered for it:
///
///     class ScaleText final : public SurroundWith<IScaleText2, Inherited<IScaleText>, IGraphicsComposite> {
template <class Face, class... Entries>
class SurroundWith : public Implements<MapSurround, Face, Inherited<IMapSurround, Face>, Entries...> {
public:
    explicit SurroundWith(IUnknown* outer)
        : Implements<MapSurround, Face, Inherited<IMapSurround, Face>, Entries...>(outer) {}

    HRESULT GetMap(IMap** map) override { return MapSurround::GetMap(map); }
    HRESULT SetMap(IMap* map) override { return MapSurround::SetMap(map); }
    HRESULT GetName(BSTR* name) override { return MapSurround::GetName(name); }
    HRESULT SetName(BSTR name) override { return MapSurround::SetName(name); }
    HRESULT GetIcon(OLE_HANDLE* bitmap) override { return MapSurround::GetIcon(bitmap); }
    HRESULT QueryBounds(IDisplay* display, IEnvelope* offered, IEnvelope* result) override {
        return MapSurround::QueryBounds(display, offered, result);
    }
    HRESULT FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) override {
        return MapSurround::FitToBounds(display, bounds, changed);
    }
    HRESULT DelayEvents(VARIANT_BOOL delay) override { return MapSurround::DelayEvents(delay); }
    HRESULT Invalidate() override { return MapSurround::Invalidate(); }
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override = 0;
};

/// Reads a 16-bit version without refusing any; E_FAIL when there is none.
int16_t ReadAnyVersion(StreamReader& in);
/// The same, with E_FAIL also for a version after `newest`.
int16_t ReadVersionUpTo(StreamReader& in, int16_t newest);
/// `StreamWriter::WriteVersion`, with E_FAIL in place of the stream's own failure.
int16_t WriteSurroundVersion(StreamWriter& out, std::initializer_list<int16_t> versions);

/// A held object's share of `GetSizeMax`: the low 32 bits of its own estimate, 0 for null.
uint32_t SizeMaxOf(IUnknown* object);

}  // namespace oxar::carto
