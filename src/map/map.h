/// The map: one COM object that is both a document (src/map) and a view of it (src/mapview).
#pragma once

#include "framework/connection_point_container.h"
#include "map/document_state.h"
#include "map/view_state.h"
#include "oxar/carto/bookmarks.h"
#include "oxar/carto/dynamic_map.h"
#include "oxar/carto/map.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_contents.h"
#include "oxar/carto/overlays.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/carto/surround.h"
#include "oxar/suite/basemap_layers.h"
#include "oxar/suite/relationships.h"
#include "platform/lamina/layer_masking.h"
#include "platform/quire/layer_search.h"

namespace oxar::carto {

/// The map's interfaces, in the order in which they are looked up.
// clang-format off
using MapBase = Implements<ConnectionPointContainer,
    IMap, IMapPrivate, IBasicMap, IBasicMap2,
    IMapAdmin, Inherited<IMapAdmin2>, IMapAdmin3, IMapAdmin4,
    IViewAdmin, IViewRefresh, IActiveView, IActiveViewAdmin, IViewManager,
    Inherited<IGraphicsContainer>, IGraphicsContainer2,
    IPersistStream, Inherited<IPersist>, IDocumentVersionSupport,
    ISelectionEvents, ITransformEvents, IDisplayEvents,
    IMapBookmarks, IMapBookmarks2, IGraphicsContainerSelect, ITableCollection, IStandaloneTableCollection,
    IDisplayAdmin, IClipShapeSettings, IRelationshipClassCollection, IMapGeographicTransformations,
    IMapBarriers, IMapBarriers2, Inherited<IMapLayers>, IMapLayers2, IMapClipOptions, IMapAutoExtentOptions,
    Mixin<LayerMasking>, Inherited<ILayerMasking>, Inherited<ILevelMasking>, Inherited<ILevelMaskingController>,
    Inherited<ILayerMaskingAdmin>,
    IMapOverposter, IMapCache, IMapState, IQvdContents, ICachedMap, IDynamicMap, IDynamicMapAdmin,
    IMapEventSource, IMapNavigatorAdmin, IPageIndexClient, IBaseMapBlenderAdmin, IBasemapLayerContainer,
    Inherited<IWorkspaceEvents>, IWorkspaceEvents2,
    ITimeRefreshImpl, Inherited<IMapTimeDisplay>, IMapTimeDisplayImpl, IMapTimeDisplay2,
    IMapOverlay, IScreenDisplayOverlaysCallback, IServiceLayerCredits>;
// clang-format on

/// Each group of methods below names the file that holds its bodies. Where several interfaces have a method of one
/// name, one body serves them all.
///
/// Layers and event sinks may call back into the map from any call that it makes to them, so walks that leave the
/// map go over a copy of the list.
class Map final : public MapBase {
public:
    OXAR_CLASS(CLSID_Map, u"Map");

    // map/map.cpp
    explicit Map(IUnknown* outer);
    ~Map() override;

    // map/properties.cpp
    HRESULT GetName(BSTR* name) override;
    HRESULT SetName(BSTR name) override;
    HRESULT GetDescription(BSTR* description) override;
    HRESULT SetDescription(BSTR description) override;
    HRESULT SetFullExtentOverride(IEnvelope* extent) override;
    HRESULT GetMapUnits(oxarUnits* units) override;
    HRESULT SetMapUnits(oxarUnits units) override;
    HRESULT GetDistanceUnits(oxarUnits* units) override;
    HRESULT SetDistanceUnits(oxarUnits units) override;
    HRESULT GetMapScale(double* scale) override;
    HRESULT SetMapScale(double scale) override;
    HRESULT GetReferenceScale(double* scale) override;
    HRESULT SetReferenceScale(double scale) override;
    HRESULT GetOutputSwitch(VARIANT_BOOL* on) override;
    HRESULT SetOutputSwitch(VARIANT_BOOL on) override;
    HRESULT ComputeDistance(IPoint* from, IPoint* to, double* distance) override;
    HRESULT SetFrameSize(double width, double height) override;
    HRESULT GetFrameSize(double* width, double* height) override;
    HRESULT SetSharedCache(VARIANT_BOOL shared) override;
    HRESULT GetSharedCache(VARIANT_BOOL* shared) override;
    HRESULT SetHostSwitch(VARIANT_BOOL on) override;
    HRESULT GetHostSwitch(VARIANT_BOOL* on) override;
    HRESULT GetSecondText(BSTR* text) override;
    HRESULT SetSecondText(BSTR text) override;
    virtual HRESULT GetPrimaryValue(int16_t* value);
    virtual HRESULT SetPrimaryValue(int16_t value);

    // map/admin.cpp
    HRESULT SetBackground(IBackground* background) override;
    HRESULT GetBackground(IBackground** background) override;
    HRESULT SetAdminGeometry(IGeometry* geometry) override;
    HRESULT FireForegroundNotice(OLE_HANDLE device_context) override;
    HRESULT DrawNextGraphicSelection() override;
    HRESULT SkipNextForegroundNotice() override;
    HRESULT GetMapSwitch(VARIANT_BOOL* on) override;
    HRESULT SetMapSwitch(VARIANT_BOOL on) override;
    HRESULT QueryHasGraphicsToDraw(VARIANT_BOOL* has_graphics) override;
    HRESULT GetExtentRecordingSuppressed(VARIANT_BOOL* suppressed) override;
    HRESULT SetExtentRecordingSuppressed(VARIANT_BOOL suppressed) override;
    HRESULT GetProjectedFullExtentOverride(IEnvelope** extent) override;
    HRESULT GetLastDrawSeconds(double* seconds) override;
    HRESULT GetOutputTransformationSwitch(VARIANT_BOOL* on) override;
    HRESULT SetOutputTransformationSwitch(VARIANT_BOOL on) override;
    HRESULT GetOutputSelections(VARIANT_BOOL* drawn) override;
    HRESULT SetOutputSelections(VARIANT_BOOL drawn) override;
    HRESULT SetHideCredits(VARIANT_BOOL hidden) override;
    HRESULT GetHideCredits(VARIANT_BOOL* hidden) override;
    HRESULT SetOverlaysSuppressed(VARIANT_BOOL suppressed) override;
    HRESULT GetOverlaysSuppressed(VARIANT_BOOL* suppressed) override;
    HRESULT SetCreditsTextSwitch(VARIANT_BOOL on) override;
    HRESULT GetCreditsTextSwitch(VARIANT_BOOL* on) override;
    HRESULT GetCreditsBlankSwitch(VARIANT_BOOL* on) override;
    HRESULT SetCreditsBlankSwitch(VARIANT_BOOL on) override;
    HRESULT GetOverlayCount(int32_t* count) override;

    // map/spatial_reference.cpp
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT SetSpatialReferenceLock(VARIANT_BOOL locked) override;
    HRESULT GetSpatialReferenceLock(VARIANT_BOOL* locked) override;
    HRESULT GetGeographicTransformations(IGeographicTransformationSet** transformations) override;

    // map/layer_list.cpp
    HRESULT GetLayerCount(int32_t* count) override;
    HRESULT GetLayer(int32_t index, ILayer** layer) override;
    HRESULT AddLayer(ILayer* layer) override;
    HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) override;
    HRESULT DeleteLayer(ILayer* layer) override;
    HRESULT MoveLayer(ILayer* layer, int32_t position) override;
    HRESULT ClearLayers() override;
    HRESULT InsertLayer(ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) override;
    HRESULT InsertLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange, int32_t position) override;

    // map/layer_queries.cpp
    HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) override;
    HRESULT IsLayerShown(ILayer* layer, VARIANT_BOOL* shown) override;
    HRESULT IsLayerShownWithParents(ILayer* layer, VARIANT_BOOL* shown, VARIANT_BOOL* parents_shown) override;
    HRESULT GetBasemapLayers(IUID* filter, VARIANT_BOOL recursive, VARIANT_BOOL inside_basemaps,
                             IEnumLayer** layers) override;

    // map/layer_groups.cpp
    HRESULT InsertLayerInGroup(ILayer* group, ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) override;
    HRESULT InsertLayersInGroup(ILayer* group, IEnumLayer* layers, VARIANT_BOOL auto_arrange,
                                int32_t position) override;
    HRESULT MoveLayerEx(ILayer* source_group, ILayer* target_group, ILayer* layer, int32_t position) override;

    // map/basemap_layers.cpp
    HRESULT GetBlender(IUnknown** blender) override;
    HRESULT SetBlender(IUnknown* blender) override;
    HRESULT NotifyBasemapLayers(ILayer* layer, VARIANT_BOOL redraw) override;

    // map/full_extent.cpp
    HRESULT RecalcFullExtent() override;

    // map/surround_list.cpp
    HRESULT GetMapSurroundCount(int32_t* count) override;
    HRESULT GetMapSurround(int32_t index, IMapSurround** surround) override;
    HRESULT CreateMapSurround(IUID* class_id, IUnknown* source, IMapSurround** surround) override;
    HRESULT AddMapSurround(IMapSurround* surround) override;
    HRESULT DeleteMapSurround(IMapSurround* surround) override;
    HRESULT ClearMapSurrounds() override;

    // map/bookmark_list.cpp
    HRESULT GetBookmarks(IEnumSpatialBookmark** bookmarks) override;
    HRESULT AddBookmark(ISpatialBookmark* bookmark) override;
    HRESULT RemoveBookmark(ISpatialBookmark* bookmark) override;
    HRESULT RemoveAllBookmarks() override;
    HRESULT MoveBookmark(ISpatialBookmark* bookmark, int32_t index) override;
    HRESULT SortBookmarks(VARIANT_BOOL ascending) override;

    // map/table_list.cpp
    HRESULT GetStandaloneTableCount(int32_t* count) override;
    HRESULT GetStandaloneTable(int32_t index, IStandaloneTable** table) override;
    HRESULT AddStandaloneTable(IStandaloneTable* table) override;
    HRESULT RemoveStandaloneTable(IStandaloneTable* table) override;
    HRESULT RemoveAllStandaloneTables() override;
    HRESULT GetTable(int32_t index, ITable** table) override;
    HRESULT AddTable(ITable* table) override;
    HRESULT RemoveTable(ITable* table) override;
    HRESULT GetRelationshipClasses(IEnumRelationshipClass** relationships) override;
    HRESULT FindRelationshipClasses(IObjectClass* object_class, RelationshipRole role,
                                    IEnumRelationshipClass** relationships) override;

    // map/label_engine.cpp
    HRESULT GetLabelEngine(ILabelEngine** engine) override;
    HRESULT SetLabelEngine(ILabelEngine* engine) override;
    HRESULT SetLabelEngineProperties(ILabelEngineProperties* properties) override;
    HRESULT GetLabelEngineProperties(ILabelEngineProperties** properties) override;

    // map/workspaces.cpp
    HRESULT OnDatasetCreated(IDataset* dataset) override;
    HRESULT OnDatasetRenamed(IDataset* dataset, BSTR old_name, BSTR new_name) override;
    HRESULT OnDatasetDeleted(IDataset* dataset) override;
    HRESULT OnDatasetChanged(IDataset* dataset) override;

    // map/time_display.cpp
    HRESULT HasTimeData(VARIANT_BOOL* has_time_data) override;
    HRESULT GetTimeStep(double* interval) override;
    HRESULT SetTimeStep(double interval) override;
    HRESULT GetTimeStepUnits(oxarTimeUnits* units) override;
    HRESULT SetTimeStepUnits(oxarTimeUnits units) override;
    HRESULT GetTimeWindow(double* window) override;
    HRESULT SetTimeWindow(double window) override;
    HRESULT GetFixedTimeExtent(ITimeExtent** extent) override;
    HRESULT SetFixedTimeExtent(ITimeExtent* extent) override;
    HRESULT GetStoredTimeExtent(ITimeExtent** extent) override;
    HRESULT SetStoredTimeExtent(ITimeExtent* extent) override;
    HRESULT GetDisplayTime(ITimeValue** time) override;
    HRESULT SetDisplayTime(ITimeValue* time) override;
    HRESULT GetTimeReference(ITimeReference** reference) override;
    HRESULT SetTimeReference(ITimeReference* reference) override;
    HRESULT GetDateText(BSTR* text) override;
    HRESULT SetDateText(BSTR text) override;
    HRESULT GetClockText(BSTR* text) override;
    HRESULT SetClockText(BSTR text) override;
    HRESULT GetPlaybackSwitch(VARIANT_BOOL* on) override;
    HRESULT SetPlaybackSwitch(VARIANT_BOOL on) override;
    HRESULT GetPlaybackSpeed(int32_t* speed) override;
    HRESULT SetPlaybackSpeed(int32_t speed) override;
    HRESULT GetPlaybackMode(int32_t* mode) override;
    HRESULT SetPlaybackMode(int32_t mode) override;
    HRESULT GetTimeExtentMode(TimeExtentMode* mode) override;
    HRESULT SetTimeExtentMode(TimeExtentMode mode) override;
    HRESULT GetTimeExtentLayer(ILayer** layer) override;
    HRESULT SetTimeExtentLayer(ILayer* layer) override;
    HRESULT GetTimeExtentSwitch(VARIANT_BOOL* on) override;
    HRESULT SetTimeExtentSwitch(VARIANT_BOOL on) override;
    HRESULT GetTimeDisplaySwitch(VARIANT_BOOL* on) override;
    HRESULT SetTimeDisplaySwitch(VARIANT_BOOL on) override;
    HRESULT GetTimeExtent(ITimeExtent** extent) override;
    HRESULT GetLiveTimeSwitch(VARIANT_BOOL* on) override;
    HRESULT SetLiveTimeSwitch(VARIANT_BOOL on) override;
    HRESULT GetTimeRelation(oxarTimeRelation* relation) override;
    HRESULT SetTimeRelation(oxarTimeRelation relation) override;
    HRESULT GetShowTimeText(VARIANT_BOOL* shown) override;
    HRESULT SetShowTimeText(VARIANT_BOOL shown) override;
    HRESULT GetCurrentDisplayTime(ITimeValue** time) override;
    HRESULT RefreshTimeLayers() override;

    // map/graphics_container.cpp
    HRESULT Next(IElement** element) override;
    HRESULT Reset() override;
    HRESULT AddElement(IElement* element, int32_t position) override;
    HRESULT AddElements(IEnumElement* elements, int32_t position) override;
    HRESULT DeleteElement(IElement* element) override;
    HRESULT DeleteAllElements() override;
    HRESULT MoveElementToGroup(IElement* element, IGroupElement* group) override;
    HRESULT MoveElementFromGroup(IGroupElement* group, IElement* element, int32_t position) override;
    HRESULT LocateElements(IGeometry* point, double tolerance, IEnumElement** found) override;
    HRESULT LocateElementsInEnvelope(IGeometry* envelope, IEnumElement** found) override;
    HRESULT GetElementAt(VARIANT position, IElement** element) override;
    HRESULT ElementChanged(IElement* element) override;
    HRESULT GetElementPosition(IElement* element, int32_t* position) override;
    HRESULT DeleteElementAt(VARIANT position) override;
    HRESULT RaiseToTop(IElement* element) override;
    HRESULT Raise(IElement* element) override;
    HRESULT Lower(IElement* element) override;
    HRESULT LowerToBottom(IElement* element) override;
    HRESULT ReplaceElement(IElement* element, IElement* replacement) override;
    HRESULT SelectElement(IElement* element) override;
    HRESULT SelectElements(IEnumElement* elements) override;
    HRESULT SelectAllElements() override;
    HRESULT UnselectElement(IElement* element) override;
    HRESULT UnselectElements(IEnumElement* elements) override;
    HRESULT UnselectAllElements() override;
    HRESULT GetSelectedElements(IEnumElement** elements) override;
    HRESULT GetSelectedElementCount(int32_t* count) override;
    HRESULT GetSelectedElement(int32_t index, IElement** element) override;
    HRESULT GetSelectedElementPosition(int32_t index, int32_t* position) override;
    HRESULT IsElementSelected(IElement* element, VARIANT_BOOL* selected) override;
    HRESULT GetPrimaryElement(IElement** element) override;
    HRESULT SetPrimaryElement(IElement* element) override;
    HRESULT GetSelectionBounds(IDisplay* display, IGeometry** bounds) override;

    // map/barriers.cpp
    HRESULT GetBarriers(IEnvelope* area, IBarrierCollection** barriers) override;
    HRESULT CollectBarriers(IEnvelope* area, double scale, ITrackCancel* tracker,
                            IBarrierCollection** barriers) override;

    // map/event_queue.cpp
    HRESULT FlushQueuedEvents(VARIANT_BOOL delay) override;
    HRESULT FireMapEvent(MapEventId id, VARIANT argument) override;
    HRESULT GetQueuedEventCount(int32_t* count) override;
    HRESULT GetQueuedEventId(int32_t index, MapEventId* id) override;
    HRESULT GetQueuedEventArgument(int32_t index, VARIANT* argument) override;
    HRESULT AreMoreEventsPending(VARIANT_BOOL* pending) override;
    HRESULT NotifyItemDeleted(IUnknown* item) override;
    HRESULT NotifyItemAdded(IUnknown* item) override;
    HRESULT NotifyItemMoved(IUnknown* item, int32_t index) override;

    // map/view_states.cpp
    HRESULT SaveViewState() override;
    HRESULT ClearViewStates(VARIANT_BOOL clear_scales) override;
    HRESULT RestoreViewState() override;
    HRESULT SetViewStateHold(VARIANT_BOOL hold) override;
    HRESULT SetFrameGeometry(IGeometry* geometry, oxarUnits units) override;
    HRESULT GetFrameGeometry(IGeometry** geometry, oxarUnits* units) override;

    // map/persistence.cpp
    HRESULT GetClassID(CLSID* id) override;
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) override;
    HRESULT GetSubstituteForVersion(int32_t document_version, IUnknown** substitute) override;

    // The view.

private:
    friend class MapReader;
    friend class MapWriter;

    // map/map.cpp
    /// The map as the argument of a call; it has as many `IUnknown` bases as interfaces.
    IMap* AsMap() { return this; }
    /// The screen display's transformation; null when the display could not be created.
    ComPtr<IDisplayTransformation> Transformation() const;
    /// 0 while the map has no scale.
    double MapScale() const;
    void CheckDisplayTransformation();

    // map/properties.cpp
    void ApplyReferenceScale(double scale, bool notify_basemaps);

    // map/spatial_reference.cpp
    void ConvertContents(ISpatialReference* from, ISpatialReference* to);
    void DeriveUnits();
    void PushGeographicTransformations();

    // map/layer_list.cpp
    /// `detach` unbinds the basemap layers in it; a layer that only moves stays bound.
    HRESULT RemoveLayer(ILayer* layer, bool detach);
    bool AdoptIfFirstLayer(ILayer* layer);
    void AttachLayer(ILayer* layer);
    void InsertEntry(int32_t index, ILayer* layer);
    void RemoveEntry(int32_t index);
    void RefreshAddedLayer(ILayer* layer);
    void NoteLayerSetChanged();
    void MarkFirstTwentyLayers();

    // map/layer_queries.cpp
    int32_t LayerCount() const;
    /// The index of the top-level layer that is or holds `layer`; -1 when there is none.
    int32_t FindTopLevelLayerIndex(ILayer* layer) const;
    /// The layers, at any depth, that answer an interface; with `with_graphics`, from the basic graphics layer on.
    LayerList CollectMatchingLayers(REFIID iid, bool with_graphics = false, bool unwrap = false) const;
    bool IsShownWithParents(ILayer* layer);
    bool HasLayerWithExtent() const;

    // map/layer_groups.cpp
    struct LayerMove;
    HRESULT PlanMove(ILayer* source_group, ILayer* target_group, ILayer* layer, LayerMove& move);
    void MoveToTopLevel(const LayerMove& move, int32_t position);
    void MoveIntoGroup(const LayerMove& move, ILayer* target_group, int32_t position);
    void InsertIntoTargetGroup(const LayerMove& move, int32_t position);
    bool InsertIntoGroupDirect(IGroupLayer* group, const LayerList& layers, bool auto_arrange, int32_t position,
                               LayerList& added);

    // map/basemap_layers.cpp
    /// Replaces the basemap layers inside a group; answers the substitute of `layer` itself, or null.
    ComPtr<ILayer> SubstituteBasemapLayer(ILayer* layer);
    void EnsureBlender();
    /// Tells the blender, when there is one, that the layers or the clip have changed.
    void NotifyBlender();
    void BindBasemapLayers(ILayer* layer, bool detach);
    void BindLoadedBasemapLayers();
    ComPtr<IBasemapLayer> FindOwningBasemapLayer(ILayer* layer) const;
    ComPtr<IGroupLayer> ResolveStoredLayer(ILayer* layer) const;
    ComPtr<ILayer> ResolveLayerArgument(ILayer* layer) const;
    ComPtr<ILayer> ResolveMemberForGroup(ILayer* layer, IGroupLayer* group) const;
    void NotifyBasemapOfChange(IGroupLayer* group, BasemapChange change, ILayer* layer, int32_t position = 0);

    // map/layer_caches.cpp
    void AssignLayerCaches();
    void RemoveLayerCaches();
    void AssignLayerCacheAt(int32_t index);
    void ReleaseLayerCacheAt(int32_t index);
    void OrderLayerCaches();
    void MarkDirtyLayerCaches();
    void InvalidateLayerCacheAt(int32_t index);
    bool GetsOwnCache(ILayer* layer) const;
    CacheId AddCache();

    // map/full_extent.cpp
    ComPtr<IEnvelope> ComputeFullExtent();
    void TakeDomainFromSourceLayer();
    void ResetVisibleExtentToLayers();
    /// True when the map took the layer's spatial reference.
    bool AdoptLayerSpatialReference(ILayer* layer);
    void RefitGraphicsToLayer(ILayer* layer);
    void RemoveInvalidElements();

    // map/table_list.cpp
    HRESULT AppendTable(IStandaloneTable* table, ITable* base);

    // map/label_engine.cpp
    void LoadDefaultLabelEngine();
    HRESULT InstallLabelEngine(ILabelEngine* engine, bool notify_basemaps);
    void AdoptLabelEngineProperties(ILabelEngineProperties* properties);
    /// The settings of the engine in use, which is installed first when there is none.
    ComPtr<IUnknown> LabelEngineSettings();
    void AdaptLayerLabelsToEngine(ILayer* layer, IUnknown* settings);

    // map/workspaces.cpp
    void RegisterLayerWorkspaces(ILayer* layer);
    void AddWorkspaceConnection(IWorkspace* workspace);
    /// Stops listening to the workspace unless a layer or table still uses it.
    void ReleaseWorkspaceIfUnused(IWorkspace* workspace);
    void PruneWorkspaceConnections(bool keep_used);
    std::vector<ComPtr<IWorkspace>> UsedWorkspaces() const;
    void ClearAnnotationTargets(IAnnotationContainer* container);

    // map/graphics_container.cpp
    /// The active graphics layer, after falling back to the basic one if it has lost its data.
    IGraphicsLayer* GetActiveGraphicsLayer();
    void RegisterGraphicsLayer(IUnknown* layer, bool attach);
    void UnregisterGraphicsLayer(IUnknown* layer, bool detach);
    template <class Interface, class... Parameters, class... Args>
    HRESULT ForwardToGraphics(HRESULT (Interface::*method)(Parameters...), Args... args);
    HRESULT SpreadOverGraphics(HRESULT (IGraphicsContainer::*method)(IElement*), IElement* element);
    HRESULT LocateGraphicElements(IGeometry* geometry, double tolerance, IEnumElement** found);

    // map/event_queue.cpp
    void QueueMapEvent(MapEventId id, IUnknown* argument);
    void ClearMapEventQueue();
    void QueueAndFlushMapEvent(MapEventId id, IUnknown* argument);
    void FireItemAddedEvent(MapEventId id, IUnknown* argument);
    /// Queues a change of selection, and delivers it at once unless events are delayed.
    void FireSelectionEvent(MapEventId id, IUnknown* argument);
    void DeliverQueuedEvents();

    // map/view_states.cpp
    ViewStateRecord& CurrentViewState();
    void ClearViewState(ViewStateRecord& record, bool clear_scale);

    // The view's helpers.

    // The document.
    DocumentProperties document_;
    FrameState frame_;
    ReferenceState reference_;
    LayerList layers_;  ///< The top-level layers; index 0 is the top one.
    GraphicsState graphics_;
    BaseArray<ComPtr<IMapSurround>> surrounds_;
    BaseArray<ComPtr<ISpatialBookmark>> bookmarks_;
    BaseArray<ComPtr<IStandaloneTable>> tables_;
    LabelEngineState labels_;
    WorkspaceState workspaces_;
    TimeState time_;
    ViewStates view_states_;
    EventState events_;

    // The view.
    DisplayState display_;
    DrawState draw_;
    CacheState caches_;
    ExtentState extents_;
    ClipState clip_;
    AutoExtentState auto_extent_;
    OutputState output_;
    SelectionState selection_;
    OverlayState overlays_;
    DynamicModeState dynamic_;
    MapCacheState map_cache_;
};

}  // namespace oxar::carto
