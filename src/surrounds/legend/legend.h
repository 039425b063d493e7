#pragma once

#include "oxar/carto/legend.h"
#include "oxar/carto/map_events.h"
#include "oxar/suite/cancel.h"
#include "oxar/suite/legend_items.h"
#include "oxar/suite/property_support.h"
#include "platform/os/gdi.h"
#include "platform/quire/layer_search.h"
#include "surrounds/followed_transformation.h"
#include "surrounds/legend/columns.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {

struct LegendItemEntry {
    static constexpr int32_t kNotShown = -1;

    ComPtr<ILegendItem> item;
    /// How many classes its layer had when the item was added.
    int32_t class_count = 0;
    /// Where the last layout put the item's first element in the legend's list.
    int32_t first_element = kNotShown;
};

/// A title over columns of items. The items draw their own layers' classes; the legend keeps them in step with the
/// map, lays out copies of their elements on a private page in points, and fits the result to its frame.
class Legend final : public SurroundWith<ILegend3, Inherited<ILegend2>, Inherited<ILegend>, IGraphicsComposite,
                                         IActiveViewEvents, ITransformEvents, IPropertySupport, IReadingDirection> {
public:
    OXAR_CLASS(Legend, CLSID_Legend);
    explicit Legend(IUnknown* outer);
    ~Legend() override;

    // IMapSurround, IMapSurroundOverflow, IGraphicsComposite
    HRESULT SetMap(IMap* map) override;
    HRESULT GetIcon(OLE_HANDLE* bitmap) override { return CopyOut(ToOleHandle(icon_.get()), bitmap); }
    HRESULT FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) override;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT GetOverflow(VARIANT_BOOL* overflows) override { return CopyOut(overflows_, overflows); }
    HRESULT GetGraphics(IDisplay* display, IUnknown* bounds, IEnumElement** elements) override {
        return EnumElements(display, bounds, elements);
    }

    // ILegend
    HRESULT GetFormat(ILegendFormat** format) override { return format_.CopyTo(format); }
    HRESULT SetFormat(ILegendFormat* format) override;
    HRESULT GetTitle(BSTR* title) override { return CopyOut(title_, title); }
    HRESULT SetTitle(BSTR title) override { return Changed(Store(title_, title)); }
    HRESULT GetAddsNewLayers(VARIANT_BOOL* adds) override { return CopyOut(following_.new_layers, adds); }
    HRESULT SetAddsNewLayers(VARIANT_BOOL adds) override { return Store(following_.new_layers, adds); }
    HRESULT GetFollowsLayerOrder(VARIANT_BOOL* follows) override { return CopyOut(following_.order, follows); }
    HRESULT SetFollowsLayerOrder(VARIANT_BOOL follows) override { return Store(following_.order, follows); }
    HRESULT GetVisibleLayersOnly(VARIANT_BOOL* only) override { return CopyOut(following_.visibility, only); }
    HRESULT SetVisibleLayersOnly(VARIANT_BOOL only) override { return Store(following_.visibility, only); }
    HRESULT GetFlowsLeftToRight(VARIANT_BOOL* flows) override { return CopyOut(!right_to_left_, flows); }
    HRESULT SetFlowsLeftToRight(VARIANT_BOOL flows) override { return SetRightToLeft(ToVariantBool(!flows)); }
    HRESULT GetItemCount(int32_t* count) override { return CopyOut(static_cast<int32_t>(items_.size()), count); }
    HRESULT GetItem(int32_t index, ILegendItem** item) override;
    HRESULT AddItem(ILegendItem* item) override { return item ? InsertItem(kAtEnd, item) : E_POINTER; }
    HRESULT InsertItem(int32_t index, ILegendItem* item) override;
    HRESULT RemoveItem(int32_t index) override;
    HRESULT ClearItems() override;

    // ILegend2
    HRESULT CreateItem(ILayer* layer, ILegendItem** item) override;
    HRESULT GetUsesReferenceScale(VARIANT_BOOL* uses) override { return CopyOut(following_.reference_scale, uses); }
    HRESULT SetUsesReferenceScale(VARIANT_BOOL uses) override;
    HRESULT ArrangeColumns(int32_t count) override;

    // ILegend3
    HRESULT GetFitsFrame(VARIANT_BOOL* fits) override { return CopyOut(fitting_.on, fits); }
    HRESULT SetFitsFrame(VARIANT_BOOL fits) override;
    HRESULT GetReflowsColumns(VARIANT_BOOL* reflows) override;
    HRESULT SetReflowsColumns(VARIANT_BOOL reflows) override { return Changed(Store(fitting_.reflow, reflows)); }
    HRESULT GetShrinksContents(VARIANT_BOOL* shrinks) override { return CopyOut(fitting_.shrink, shrinks); }
    HRESULT SetShrinksContents(VARIANT_BOOL shrinks) override { return Changed(Store(fitting_.shrink, shrinks)); }
    HRESULT GetMinimumFontSize(double* points) override { return CopyOut(fitting_.least_font_size, points); }
    HRESULT SetMinimumFontSize(double points) override { return Changed(Store(fitting_.least_font_size, points)); }
    HRESULT GetCanReflow(VARIANT_BOOL* can_reflow) override { return CopyOut(CanReflow(), can_reflow); }

    // IReadingDirection
    HRESULT GetRightToLeft(VARIANT_BOOL* right_to_left) override { return CopyOut(right_to_left_, right_to_left); }
    HRESULT SetRightToLeft(VARIANT_BOOL right_to_left) override;

    // IPropertySupport
    HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) override;
    HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) override { return Applies(property, can_apply); }
    HRESULT GetCurrent(IUnknown* property, IUnknown** current) override;
    HRESULT Apply(IUnknown* property, IUnknown** previous) override;

    // IActiveViewEvents. The calls only say when to look: what has happened is read from the map's queue.
    HRESULT OnContentsChanged() override;
    HRESULT OnContentsCleared() override { return ClearItems(); }
    HRESULT OnItemAdded(VARIANT) override { return ProcessMapEvents(); }
    HRESULT OnItemDeleted(VARIANT) override { return ProcessMapEvents(); }
    HRESULT OnItemReordered(VARIANT, int32_t) override { return ProcessMapEvents(); }
    HRESULT OnSelectionChanged() override { return ProcessMapEvents(); }
    HRESULT OnViewRefreshed(IActiveView*, ViewPhase, VARIANT, IEnvelope*) override { return S_OK; }
    HRESULT OnAfterDraw(IDisplay*, ViewPhase) override { return S_OK; }
    HRESULT OnAfterItemDraw(int16_t, IDisplay*, LayerPhase) override { return S_OK; }
    HRESULT OnCurrentMapChanged() override { return S_OK; }
    HRESULT OnSpatialReferenceChanged() override { return S_OK; }

    // ITransformEvents
    HRESULT BoundsChanged(IDisplayTransformation*) override { return CheckScaleRatio(); }
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return CheckScaleRatio(); }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return CheckScaleRatio(); }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT RotationChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return CheckScaleRatio(); }

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;

private:
    static constexpr int32_t kAtEnd = -1;

    /// Which changes of the map the legend goes along with.
    struct Following {
        VARIANT_BOOL new_layers = VARIANT_TRUE;
        VARIANT_BOOL order = VARIANT_TRUE;
        VARIANT_BOOL visibility = VARIANT_TRUE;
        VARIANT_BOOL reference_scale = VARIANT_FALSE;
    };

    struct Fitting {
        VARIANT_BOOL on = VARIANT_FALSE;
        VARIANT_BOOL reflow = VARIANT_TRUE;
        VARIANT_BOOL shrink = VARIANT_TRUE;
        double least_font_size = 4;
    };

    /// The subscriptions to the map, and what was last seen of it.
    struct Connection {
        ComPtr<IConnectionHelper> view_events;
        FollowedTransformation transformation;
        /// Where the last draw's tracker shows its progress.
        ComPtr<IStatusBar> status_bar;
        VARIANT_BOOL map_switch = VARIANT_TRUE;
        double scale_ratio_key = 0;
    };

    // legend.cpp
    /// Announces a change, and passes on the result of making it.
    HRESULT Changed(HRESULT result = S_OK);
    void InsertItemAt(int32_t index, ILegendItem* item);
    /// A copy of the list, for walks during which foreign code may change the legend.
    std::vector<ComPtr<ILegendItem>> Items() const;
    ComPtr<ILegendItem> MakeItemFor(ILayer* layer);
    bool FormatHasFixedFrame() const;
    bool CanReflow() const;

    // binding.cpp
    void ConnectToMap() override;
    void DisconnectFromMap() override;
    void SetMapWhileCopying(IMap* map) override;
    void OnCopied() override { RebindItemsAfterLoad(); }
    void OnReferencesDetached(IObjectArray* references) override;
    void OnReferencesReattached(IObjectArray* references) override;
    void PopulateFromMap();
    void RebindItemsToMap(IMap* old_map, IMap* new_map);
    void RebindItemsAfterLoad();
    /// The reference scale over the map scale; 0 when there is either none.
    double ScaleRatio() const;
    HRESULT CheckScaleRatio();
    /// Whether the map shows its layers' effects.
    VARIANT_BOOL MapSwitch() const;

    // map_events.cpp
    HRESULT ProcessMapEvents();
    void MergeMapLayers(const LayerList& added, bool reorder);
    void RenewItems();
    void RemoveItemsOfLayer(ILayer* layer);
    void CheckMapSwitch();

    // refresh.cpp
    void RefreshLegendItems();
    void ApplyReadingDirection();
    void GiveReadingDirection(ILegendItem* item) const;
    void RefreshTitleElement();
    void PropagateGroupSwitches(ILegendItem* item) const;
    bool UpdateDynamicLegendItem(ILegendItem* item);
    bool IsLegendItemShown(ILegendItem* item) const;

    // layout.cpp
    void LayoutLegend();
    void PlaceTitle(const WKSEnvelope& items);
    void LayoutOnScreenPage();
    void LayoutOn(HDC dc);

    // cycle.cpp
    VARIANT_BOOL GetBoundsFlag() override { return fitting_.on ? bounds_flag_ : VARIANT_TRUE; }
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay* display, IEnvelope* bounds) override;
    void ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                        oxarUnits to_units) override;
    bool MatchMeasureDisplay(IDisplay* display, IEnvelope* bounds);
    void PlaceElementsInBounds(IDisplay* display, const WKSEnvelope& bounds);

    // fitting.cpp
    bool FitsToFrame() override { return fitting_.on; }
    void FitToFrame(IDisplay* display, WKSEnvelope frame) override;
    bool RearrangeToFit(IDisplay* display, const WKSEnvelope& frame);
    bool ElementsFitFrame(IDisplay* display, const WKSEnvelope& frame) const;
    Flow FlowOn(IDisplay* display) const;
    bool ShrinkToFrame(IDisplay* display, const WKSEnvelope& frame);
    bool HasColumnOverlap(IDisplay* display) const;
    bool DropLastItem();
    void WidenTitle(IDisplay* display, const WKSEnvelope& frame);

    // persistence.cpp
    void ReadFields(StreamReader& in);

    /// Never null.
    ComPtr<ILegendFormat> format_;
    String title_;
    std::vector<LegendItemEntry> items_;
    Following following_;
    Fitting fitting_;
    VARIANT_BOOL right_to_left_;
    /// The title symbol and the items are told the reading direction once; after that their user may change them.
    bool reading_direction_applied_ = false;
    UniqueBitmap icon_;
    Connection connection_;

    ComPtr<IDisplay> measure_display_;
    /// Null when no title is shown; otherwise a copy of it is the first element.
    ComPtr<IElement> title_element_;
    /// The bounds of the last build.
    WKSEnvelope frame_bounds_ = WKSEnvelope::Empty();
    bool overflows_ = false;
};

}  // namespace oxar::carto
