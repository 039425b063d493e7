/// The map: one COM object that is both a document (src/map) and a view of it (src/mapview).
#pragma once

#include <set>

#include "framework/connection_points.h"
#include "framework/weak_ptr.h"
#include "map/document_state.h"
#include "map/view_state.h"
#include "mapview/draw_pass.h"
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

// Declared here so that the header does not need the definitions. LogDrawStep returns a
// DrawLogScope by value, so a source file that calls it has to see the full class first.
class DrawLogScope;
struct DrawStep;
struct RefreshRequest;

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
    IMapOverlay, IScreenDisplayOverlaysCallback, IServiceLayerCredits,
    Mixin<Lifetime>, Inherited<ILifetime>>;
// clang-format on

/// Each group of methods below names the file that holds its bodies. Where several interfaces have a method of one
/// name, one body serves them all.
///
/// Event sinks and cancel trackers may call back into the map and change it, so a walk that can reach them goes
/// over a copy of the list.
class Map final : public MapBase {
public:
    OXAR_CLASS(Map, CLSID_Map);

    // map/map.cpp
    explicit Map(IUnknown* outer = nullptr);
    // The lists are emptied after TearDownView, so the methods that do this must work without a
    // view. The basic graphics layer is unregistered before ClearLayers, and EndLifetime comes
    // last, when there is nothing left to hand out.
    ~Map() override;

    // map/properties.cpp
    HRESULT GetName(BSTR* name) override;
    // The constructor does not come through here for the default name but writes document_.name
    // directly.
    HRESULT SetName(BSTR name) override;
    // By the COM rule for strings, the caller owns the BSTR it receives and frees it with
    // SysFreeString. The same goes for the other methods that answer a BSTR.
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
    // Unlike the methods around them, this one and its setter do not carry override. The compiler
    // therefore does not check that they match a method of a base, and a changed signature would
    // pass without an error.
    virtual HRESULT GetPrimaryValue(int16_t* value);
    virtual HRESULT SetPrimaryValue(int16_t value);

    // map/admin.cpp
    HRESULT SetBackground(IBackground* background) override;
    // By the COM rule for results, an object answered through a pointer to a pointer carries a
    // reference, which the caller has to release. This holds for the other methods of that form
    // too.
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
    // The current reference is also what AttachLayer hands to layers that are added later, so it
    // outlasts the layers present now.
    HRESULT SetSpatialReference(ISpatialReference* reference) override;
    HRESULT SetSpatialReferenceLock(VARIANT_BOOL locked) override;
    HRESULT GetSpatialReferenceLock(VARIANT_BOOL* locked) override;
    // The set is created in the constructor and not on the first call.
    HRESULT GetGeographicTransformations(IGeographicTransformationSet** transformations) override;

    // map/layer_list.cpp
    HRESULT AddLayer(ILayer* layer) override;
    HRESULT AddLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange) override;
    // S_FALSE says that the map did not hold the layer. The SUCCEEDED macro counts it as success,
    // so a caller that must know whether something was removed has to compare with S_OK.
    HRESULT DeleteLayer(ILayer* layer) override;
    // The position is that in the finished list: with A, B, C, D, moving A to 2 gives B, C, A, D.
    HRESULT MoveLayer(ILayer* layer, int32_t position) override;
    // Makes no NotifyItemDeleted call for the layers it drops, as DeleteLayer does for its one.
    // The destructor uses it too, at a time when the view is already torn down.
    HRESULT ClearLayers() override;
    HRESULT InsertLayer(ILayer* layer, VARIANT_BOOL auto_arrange, int32_t position) override;
    // An empty enumerator is no error, and the closing steps still run: the map cache is emptied,
    // and if no layer has an extent the view is reset and redrawn.
    HRESULT InsertLayers(IEnumLayer* layers, VARIANT_BOOL auto_arrange, int32_t position) override;

    // map/layer_queries.cpp
    HRESULT GetLayerCount(int32_t* count) override;
    // The index runs over the top-level layers, from 0 to the count less one. Members of groups
    // have no index here; GetLayers with recursive set finds them.
    HRESULT GetLayer(int32_t index, ILayer** layer) override;
    // Does not look inside basemap layers. GetBasemapLayers does so when inside_basemaps is set,
    // and otherwise gives the same result. A filter that yields no identifier gives E_INVALIDARG.
    HRESULT GetLayers(IUID* filter, VARIANT_BOOL recursive, IEnumLayer** layers) override;
    // Shown means switched on and within the scale limits at the present map scale, for the layer
    // and for its parents alike.
    HRESULT IsLayerShown(ILayer* layer, VARIANT_BOOL* shown) override;
    // The layer must be in the map, at the top or inside a group. If it is not, both answers are
    // false and the result is E_INVALIDARG. Both pointers are required, and a null one gives
    // E_POINTER.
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
    // GetTable, AddTable and RemoveTable deal in ITable, although the entries in tables_ are
    // IStandaloneTable objects. FindTable leads from a base table to the index of its entry.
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
    // Reaches the map as a sink of the workspaces it listens to, so such calls end once
    // ReleaseWorkspaceIfUnused has dropped the workspace.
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
    // Next takes no position, so the place of the walk is kept between the calls. Two walks at
    // once would share it, and a walk begun inside another disturbs the outer one.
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
    // The id and the argument of one entry are read by the same index, in two calls. A flush
    // between them changes what the index stands for.
    HRESULT GetQueuedEventId(int32_t index, MapEventId* id) override;
    HRESULT GetQueuedEventArgument(int32_t index, VARIANT* argument) override;
    HRESULT AreMoreEventsPending(VARIANT_BOOL* pending) override;
    // RemoveLayer calls this after the entry has left the list and the full extent has been
    // recalculated, so a sink that reads the map sees the state without it.
    HRESULT NotifyItemDeleted(IUnknown* item) override;
    // AddLayer and InsertLayers call this after the new layers are stored, attached and given
    // their page. A sink that reads the map in answer to it sees the finished list.
    HRESULT NotifyItemAdded(IUnknown* item) override;
    // The index is the new place. MoveLayer returns the result of this call as its own, although
    // the move has been carried out by then.
    HRESULT NotifyItemMoved(IUnknown* item, int32_t index) override;

    // map/view_states.cpp
    HRESULT SaveViewState() override;
    HRESULT ClearViewStates(VARIANT_BOOL clear_scales) override;
    HRESULT RestoreViewState() override;
    HRESULT SetViewStateHold(VARIANT_BOOL hold) override;
    HRESULT SetFrameGeometry(IGeometry* geometry, oxarUnits units) override;
    HRESULT GetFrameGeometry(IGeometry** geometry, oxarUnits* units) override;

    // map/map_reader.cpp, map/map_writer.cpp
    HRESULT IsDirty() override;
    HRESULT Load(IStream* stream) override;
    // By the contract of IPersistStream, a clear_dirty of FALSE leaves the map marked as changed,
    // as when a copy is written. The parameter is a BOOL, whose true is 1, and not a VARIANT_BOOL,
    // whose true is -1.
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    // By the contract of IPersistStream this is an upper bound in bytes. A caller may size its
    // buffer by it before Save, so an answer that is too small could break the saving, while one
    // that is too large costs just memory.
    HRESULT GetSizeMax(uint64_t* size) override;
    HRESULT IsSupportedAtVersion(int32_t document_version, VARIANT_BOOL* supported) override;
    HRESULT GetSubstituteForVersion(int32_t document_version, IUnknown** substitute) override;

    // mapview/activation.cpp
    HRESULT ActivateView(OLE_HANDLE window) override;
    HRESULT DeactivateView() override;
    HRESULT IsActive(VARIANT_BOOL* active) override;

    // mapview/view_properties.cpp
    HRESULT GetScreenDisplay(IScreenDisplay** display) override;
    HRESULT GetGraphicsContainer(IGraphicsContainer** container) override;
    HRESULT GetMap(IMap** map) override;
    HRESULT SetMap(IMap* map) override;
    HRESULT GetMapAtPoint(IPoint* point, IMap** map) override;
    HRESULT GetWorksOnMap(VARIANT_BOOL* on_map) override;
    HRESULT SetWorksOnMap(VARIANT_BOOL on_map) override;
    HRESULT GetShowScrollBars(VARIANT_BOOL* show) override;
    HRESULT SetShowScrollBars(VARIANT_BOOL show) override;
    HRESULT GetShowPageAids(VARIANT_BOOL* show) override;
    HRESULT SetShowPageAids(VARIANT_BOOL show) override;
    HRESULT GetShowGraphicSelection(VARIANT_BOOL* show) override;
    HRESULT SetShowGraphicSelection(VARIANT_BOOL show) override;
    HRESULT GetViewMode(int32_t* mode) override;
    HRESULT SetViewMode(int32_t mode) override;
    HRESULT GetUsesPageUnits(VARIANT_BOOL* uses) override;
    HRESULT GetLayerCaching(VARIANT_BOOL* on) override;
    HRESULT SetLayerCaching(VARIANT_BOOL on) override;
    HRESULT GetPerLayerNotices(VARIANT_BOOL* on) override;
    HRESULT SetPerLayerNotices(VARIANT_BOOL on) override;
    HRESULT GetHostViewSwitch(VARIANT_BOOL* on) override;
    HRESULT SetHostViewSwitch(VARIANT_BOOL on) override;
    HRESULT GetPhaseFlag(ViewPhase phase, VARIANT_BOOL* flag) override;
    HRESULT SetPhaseFlag(ViewPhase phase, VARIANT_BOOL flag) override;

    // mapview/view_extents.cpp
    HRESULT GetFullExtent(IEnvelope** extent) override;
    HRESULT SetFullExtent(IEnvelope* extent) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    HRESULT SetExtent(IEnvelope* extent) override;
    HRESULT GetExtentHistory(IExtentStack** history) override;
    HRESULT GetDeviceFrame(RECT* frame) override;
    HRESULT GetDomainSourceLayer(ILayer** layer) override;
    HRESULT SetDomainSourceLayer(ILayer* layer) override;

    // mapview/view_contents.cpp
    HRESULT ClearView() override;
    HRESULT ClearLayersAndNotify() override;
    HRESULT BeforeContentsChange() override;
    HRESULT NotifyContentsChanged() override;
    HRESULT AfterContentsChange() override;
    HRESULT GetTipText(double x, double y, BSTR* text) override;
    HRESULT PickHandlerAtPoint(double x, double y, IUnknown** handler) override;
    HRESULT GetBasicGraphicsLayer(IGraphicsLayer** layer) override;
    HRESULT QueryActiveGraphicsLayer(ILayer** layer) override;
    HRESULT SetActiveGraphicsLayer(ILayer* layer) override;

    // mapview/view_admin.cpp
    HRESULT FireMapAdminEvent(IUnknown* former, IUnknown* current) override;
    HRESULT FireMapAdminEvent2(IUnknown* former, IUnknown* current) override;
    HRESULT FireActiveGraphicsLayerChanged(IUnknown* former, IUnknown* current) override;
    HRESULT SetDisplayAreaShape(IGeometry* shape) override;
    HRESULT ClearDisplayAreaShape() override;
    HRESULT GetViewAdminObject(IUnknown** object) override;
    HRESULT SetViewAdminObject(IUnknown* object) override;
    HRESULT NotePrintDate() override;
    HRESULT NoteExportDate() override;
    HRESULT OnViewMouseDown(int32_t button, int32_t shift, int32_t x, int32_t y, VARIANT_BOOL* handled) override;
    HRESULT OnViewMouseMove(int32_t button, int32_t shift, int32_t x, int32_t y) override;
    HRESULT OnViewMouseUp(int32_t button, int32_t shift, int32_t x, int32_t y, VARIANT_BOOL* handled) override;

    // mapview/screen_draw.cpp
    HRESULT Draw(OLE_HANDLE dc, ITrackCancel* tracker) override;
    HRESULT SetNoDraw(VARIANT_BOOL no_draw) override;
    HRESULT IsDrawing(VARIANT_BOOL* drawing) override;
    HRESULT GetDrawGuard(DrawGuard* guard) override;
    HRESULT IsFullRedrawPending(VARIANT_BOOL* pending) override;

    // mapview/output.cpp
    HRESULT Output(OLE_HANDLE dc, int32_t dpi, const RECT* pixel_bounds, IEnvelope* visible_bounds,
                   ITrackCancel* tracker) override;
    HRESULT OutputMapToDC(ViewPhase phases, IUnknown* layer, OLE_HANDLE dc, int32_t dpi, const RECT* pixel_bounds,
                          IEnvelope* visible_bounds, ITrackCancel* tracker) override;
    HRESULT GetOutputFrame(RECT* frame) override;
    HRESULT GetBandRectangle(RECT* band) override;
    HRESULT SetOutputBandSize(int32_t kilobytes) override;
    HRESULT GetOutputBandSize(int32_t* kilobytes) override;

    // mapview/raster_boundary.cpp
    HRESULT SetPresetRasterPhase(ViewPhase phase) override;
    HRESULT GetRasterPhase(ViewPhase* phase) override;
    HRESULT SetPresetRasterLayer(int32_t index) override;
    HRESULT GetRasterLayer(int32_t* index) override;
    HRESULT GetUsesFilter(VARIANT_BOOL* uses) override;

    // mapview/refresh.cpp
    HRESULT RefreshAll() override;
    // With a layer as data the refresh is for that layer; the layer list passes null for data and
    // area when it means the phase as a whole. Sinks hear of the refresh before the call returns
    // and may change the list of layers, so an index found earlier has to be looked up again.
    HRESULT PartialRefresh(ViewPhase phases, IUnknown* data, IEnvelope* area) override;
    HRESULT RefreshViewCaches(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) override;
    HRESULT PartialRefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area) override;
    HRESULT RefreshUninterrupted(ViewPhase phases, IUnknown* data, IEnvelope* area, double margin) override;
    HRESULT RefreshLayer(IUnknown* layer) override;
    HRESULT RebuildLayerCaches() override;
    HRESULT GetIncrementalRedraw(VARIANT_BOOL* on) override;
    HRESULT SetIncrementalRedraw(VARIANT_BOOL on) override;
    HRESULT GetPhaseCacheId(ViewPhase phase, IUnknown* data, int16_t* cache) override;
    HRESULT NotifyLayersOfViewChange() override;

    // mapview/display_events.cpp
    HRESULT BoundsChanged(IDisplayTransformation* sender) override;
    HRESULT VisibleBoundsChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) override;
    HRESULT DeviceFrameChanged(IDisplayTransformation* sender, VARIANT_BOOL size_changed) override;
    HRESULT ResolutionChanged(IDisplayTransformation* sender) override;
    HRESULT RotationChanged(IDisplayTransformation* sender) override;
    HRESULT UnitsChanged(IDisplayTransformation* sender) override;
    HRESULT DrawingStarted(IDisplay* display) override;
    HRESULT DrawingFinished(IDisplay* display) override;
    HRESULT Invalidated(IDisplay* display, IGeometry* area, VARIANT_BOOL erase, CacheId id) override;
    HRESULT Scrolled(IDisplay* display, int32_t dx, int32_t dy) override;

    // mapview/clip_options.cpp
    HRESULT GetClipType(ClipType* type) override;
    HRESULT SetClipType(ClipType type) override;
    HRESULT GetClipMap(IMap** map) override;
    HRESULT SetClipMap(IMap* map) override;
    HRESULT GetClipGeometry(IGeometry** geometry) override;
    HRESULT SetClipGeometry(IGeometry* geometry) override;
    HRESULT GetClipBorder(IBorder** border) override;
    HRESULT SetClipBorder(IBorder* border) override;
    HRESULT GetClipExemptLayers(ISet** layers) override;
    HRESULT SetClipExemptLayers(ISet* layers) override;
    HRESULT SetClipOptionValue(VARIANT_BOOL on) override;
    HRESULT GetClipOptionValue(VARIANT_BOOL* on) override;
    HRESULT SetClipShapeKind(int16_t kind) override;
    HRESULT GetClipShapeKind(int16_t* kind) override;
    HRESULT SetClipShapeSource(IUnknown* source) override;
    HRESULT GetClipShapeSource(IUnknown** source) override;
    HRESULT SetClipShapeFilter(int16_t filter) override;
    HRESULT GetClipShapeFilter(int16_t* filter) override;
    HRESULT SetClipShapeEnvelope(IEnvelope* envelope) override;
    HRESULT GetClipShapeEnvelope(IEnvelope** envelope) override;
    HRESULT SetClipShapeUnits(int16_t units) override;
    HRESULT GetClipShapeUnits(int16_t* units) override;
    HRESULT SetClipShapeOption(int16_t option) override;
    HRESULT GetClipShapeOption(int16_t* option) override;

    // mapview/auto_extent.cpp
    HRESULT GetAutoExtentType(AutoExtentType* type) override;
    HRESULT SetAutoExtentType(AutoExtentType type) override;
    HRESULT GetAutoExtentScale(double* scale) override;
    HRESULT SetAutoExtentScale(double scale) override;
    HRESULT GetAutoExtentBounds(IEnvelope** extent) override;
    HRESULT SetAutoExtentBounds(IEnvelope* extent) override;
    HRESULT GetAutoExtentSourceMap(IMap** map) override;
    HRESULT SetAutoExtentSourceMap(IMap* map) override;
    HRESULT GetAutoExtentMargin(double* margin) override;
    HRESULT SetAutoExtentMargin(double margin) override;
    HRESULT GetAutoExtentMarginUnits(oxarUnits* units) override;
    HRESULT SetAutoExtentMarginUnits(oxarUnits units) override;
    HRESULT GetAutoExtentSourceLayer(ILayer** layer) override;
    HRESULT SetAutoExtentSourceLayer(ILayer* layer) override;
    HRESULT IsZoomLocked(VARIANT_BOOL* locked) override;
    HRESULT IsPanLocked(VARIANT_BOOL* locked) override;
    HRESULT SyncDisplayTransformation() override;
    HRESULT GetPageIndex(IPageIndex** pages) override;
    HRESULT PutPageIndex(IPageIndex* pages) override;
    HRESULT OnPageChanged(IPageIndex* pages) override;

    // mapview/selection.cpp
    HRESULT GetWatchedViewObject(ISelection** selection) override;
    HRESULT SetWatchedViewObject(ISelection* selection) override;
    HRESULT GetCurrentElementSelection(ISelection** selection) override;
    HRESULT SetCurrentElementSelection(ISelection* selection) override;
    HRESULT GetFeatureSelection(ISelection** selection) override;
    HRESULT SetFeatureSelection(ISelection* selection) override;
    HRESULT GetSelectionCount(uint32_t* count) override;
    HRESULT SelectFeature(ILayer* layer, IFeature* feature) override;
    HRESULT ClearSelection() override;
    HRESULT SelectByShape(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one) override;
    HRESULT SelectByShapeAtScale(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
                                 double scale) override;
    HRESULT SelectByShapeOnDisplay(IDisplay* display, IGeometry* shape, ISelectionEnvironment* environment,
                                   VARIANT_BOOL just_one) override;
    HRESULT OnSelectionChanged() override;

    // mapview/map_cache.cpp
    HRESULT BuildMapCache() override;
    HRESULT SetCacheMaxScale(double scale) override;
    HRESULT GetCacheMaxScale(double* scale) override;
    HRESULT HasCacheableWorkspaces(VARIANT_BOOL* has) override;
    HRESULT GetAutoCache(VARIANT_BOOL* on) override;
    HRESULT PutAutoCache(VARIANT_BOOL on) override;
    HRESULT GetCacheScaleLimit(VARIANT_BOOL* on) override;
    HRESULT SetCacheScaleLimit(VARIANT_BOOL on) override;
    HRESULT GetCacheExtent(IEnvelope** extent) override;
    // Also runs when layers are added, removed or cleared, by way of NoteLayerSetChanged, which
    // sets a flag besides.
    HRESULT EmptyMapCache() override;
    HRESULT RefreshMapCacheIfAuto() override;
    HRESULT SetStateSwitch(VARIANT_BOOL on) override;
    HRESULT GetStateSwitch(VARIANT_BOOL* on) override;
    HRESULT GetContentsPage(IUnknown** page) override;
    HRESULT GetView(IActiveView** view) override;

    // mapview/cached_map.cpp
    HRESULT GetCachedMapDrawer(IMapCooker** drawer) override;
    HRESULT SetCachedMapDrawer(IMapCooker* drawer) override;
    HRESULT SetBandSize(BandSize size) override;
    HRESULT GetBandSize(BandSize* size) override;
    HRESULT GetLayerFailureSwitch(VARIANT_BOOL* on) override;
    HRESULT SetLayerFailureSwitch(VARIANT_BOOL on) override;
    HRESULT GetBaseMapDrawingSwitch(int16_t* mode) override;
    HRESULT SetBaseMapDrawingSwitch(int16_t mode) override;

    // mapview/dynamic_mode.cpp
    HRESULT GetDynamicMode(VARIANT_BOOL* on) override;
    HRESULT SetDynamicMode(VARIANT_BOOL on) override;
    HRESULT GetDynamicInterval(int32_t* milliseconds) override;
    HRESULT SetDynamicInterval(int32_t milliseconds) override;
    HRESULT GetDynamicSmoothing(VARIANT_BOOL* on) override;
    HRESULT SetDynamicSmoothing(VARIANT_BOOL on) override;
    HRESULT FireDynamicModeBegun(IDisplay* display, IUnknown* dynamic_display) override;
    HRESULT FireDynamicModeEnded(IDisplay* display, IUnknown* dynamic_display) override;
    HRESULT FireBeforeDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) override;
    HRESULT FireAfterDynamicPhase(int32_t phase, IDisplay* display, IUnknown* dynamic_display) override;
    HRESULT GetDynamicDisplay(IUnknown** dynamic_display) override;
    HRESULT GetNavigator(IUnknown** navigator) override;
    HRESULT SetNavigator(IUnknown* navigator) override;

    // mapview/overlays.cpp
    HRESULT GetOverlay(int32_t index, IElement** element) override;
    HRESULT SetOverlay(int32_t index, IElement* element) override;
    HRESULT GetOverlayVisible(int32_t index, VARIANT_BOOL* visible) override;
    HRESULT SetOverlayVisible(int32_t index, VARIANT_BOOL visible) override;
    HRESULT HitTestOverlay(int32_t index, int32_t x, int32_t y, VARIANT_BOOL* hit) override;
    HRESULT GetOverlayRect(int32_t index, RECT* rect) override;
    HRESULT GetOverlayBitmap(int32_t index, OLE_HANDLE* bitmap) override;
    HRESULT DrawScreenOverlays(int32_t index, OLE_HANDLE dc) override;

    // mapview/overlay_texts.cpp
    HRESULT GetServiceLayerCreditsText(BSTR text, BSTR* credits) override;

private:
    // Friendship opens the private fields to the reader and the writer. A field that changes its
    // type or meaning has to be followed in both, or a saved map may not come back as it was.
    friend class MapReader;
    friend class MapWriter;

    // map/map.cpp
    /// The map as the argument of a call; it has as many `IUnknown` bases as interfaces.
    IMap* AsMap() { return this; }
    /// The screen display's transformation; null when the display could not be created.
    ComPtr<IDisplayTransformation> Transformation() const;
    /// 0 while the map has no scale.
    double MapScale() const;
    // Loads the default scales when the transformation has a list of scales and that list is
    // empty. A list with entries is kept, and without a display or a scale list nothing happens.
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
    /// Cuts the ties that a deleted layer has through groups: as a member, as a holder of graphics and as a mask.
    void ForgetInGroups(ILayer* layer);
    // The callers keep the answer and run RefreshAll for it after the layer has been stored. A
    // true from one layer must survive the following ones when several are inserted.
    bool AdoptIfFirstLayer(ILayer* layer);
    /// The layer itself, or in dynamic mode its substitute.
    ComPtr<ILayer> LayerToStore(ILayer* layer);
    // Expects the layer in its stored form, as LayerToStore answers it. It does not depend on the
    // list: InsertLayers attaches a layer before the insertion, AddLayer after it.
    void AttachLayer(ILayer* layer);
    // The index must lie between 0 and the layer count, both included. It is not checked, and an
    // iterator beyond the end would be undefined behaviour, so InsertLayers corrects the position
    // first.
    void InsertEntry(int32_t index, ILayer* layer);
    // Deals with the entry, its graphics connection and its cache. Basemap bindings, masks and
    // workspaces are left to RemoveLayer. The index must be that of an existing entry.
    void RemoveEntry(int32_t index);
    // The layer must already be in the list. One cache is assigned first, then the caches are put
    // in order, and the dirty ones are marked last, when the order is settled.
    void GiveCacheToNewLayer(int32_t index);
    // Does not ask whether the view is active or the layer shown; InsertLayers has tested both
    // before the call.
    void RefreshAddedLayer(ILayer* layer);
    // Stands before the change in RemoveLayer and ClearLayers, and after it in the methods that
    // add. Both the emptied cache and the flag are needed for the map cache to count as out of
    // date.
    void NoteLayerSetChanged();
    // The hints depend on places in the list, so they are set again after an insertion and after a
    // removal, for the whole list and not just for the layer concerned.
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
    // LayerMove is declared in this header but not defined, so methods can take it by reference
    // here, while its fields are known where the struct is completed.
    void CarryOutMove(const LayerMove& move, ILayer* target_group, int32_t position);
    void MaskInTargetGroup(const LayerMove& move, ILayer* target_group);
    void InsertIntoTargetGroup(const LayerMove& move, int32_t position);
    bool InsertIntoGroupDirect(IGroupLayer* group, const LayerList& layers, bool auto_arrange, int32_t position,
                               LayerList& added);

    // map/basemap_layers.cpp
    /// Replaces the basemap layers inside a group; answers the substitute of `layer` itself, or null.
    ComPtr<ILayer> SubstituteBasemapLayer(ILayer* layer);
    void EnsureBlender();
    /// Tells the blender, when there is one, that the layers or the clip have changed.
    void NotifyBlender();
    // AttachLayer passes false for a layer that joins the map, and ClearLayers passes true.
    // RemoveLayer hands on the flag it was given.
    void BindBasemapLayers(ILayer* layer, bool detach);
    void BindLoadedBasemapLayers();
    ComPtr<IBasemapLayer> FindOwningBasemapLayer(ILayer* layer) const;
    ComPtr<IGroupLayer> ResolveStoredLayer(ILayer* layer) const;
    // DeleteLayer sends its argument through here before RemoveLayer searches the list, because in
    // dynamic mode the map may hold a substitute for the layer the caller knows.
    ComPtr<ILayer> ResolveLayerArgument(ILayer* layer) const;
    ComPtr<ILayer> ResolveMemberForGroup(ILayer* layer, IGroupLayer* group) const;
    void NotifyBasemapOfChange(IGroupLayer* group, BasemapChange change, ILayer* layer, int32_t position = 0);

    // map/layer_caches.cpp
    void AssignLayerCaches();
    // ClearLayers calls this before it empties the list, while entries and cache ids still match.
    void RemoveLayerCaches();
    // Serves a single entry. AssignLayerCaches does the whole list and is used when the first
    // layer comes, when the last one goes and when a move leads from one cache to another.
    void AssignLayerCacheAt(int32_t index);
    // Must run before RemoveEntry erases the place from caches_.layer_ids, since afterwards the
    // index belongs to the next layer or to none.
    void ReleaseLayerCacheAt(int32_t index);
    void OrderLayerCaches();
    void MarkDirtyLayerCaches();
    // InsertLayers calls this once, with the final index of the lowest new layer, and not once for
    // each layer. AddLayer passes 0 for its layer on top.
    void InvalidateLayerCacheAt(int32_t index);
    bool GetsOwnCache(ILayer* layer) const;
    CacheId AddCache();

    // map/full_extent.cpp
    ComPtr<IEnvelope> ComputeFullExtent();
    void TakeDomainFromSourceLayer();
    // Gives up the present view in favour of the layers. The layer list therefore calls it for a
    // map that had nothing with an extent before, or that now holds its single first layer.
    void ResetVisibleExtentToLayers();
    /// True when the map took the layer's spatial reference.
    bool AdoptLayerSpatialReference(ILayer* layer);
    // Runs before AdoptLayerSpatialReference, so reference_.current still holds the former
    // reference, or null, while the graphics are refitted.
    void RefitGraphicsToLayer(ILayer* layer);
    void RemoveInvalidElements();

    // map/table_list.cpp
    int32_t FindTable(ITable* base) const;
    HRESULT AppendTable(IStandaloneTable* table, ITable* base);
    /// `announced` is what the sinks are told has gone: the entry or its base table.
    HRESULT RemoveTableAt(int32_t index, IUnknown* announced);

    // map/label_engine.cpp
    void LoadDefaultLabelEngine();
    void EnsureLabelEngine();
    HRESULT InstallLabelEngine(ILabelEngine* engine, bool notify_basemaps);
    void AdoptLabelEngineProperties(ILabelEngineProperties* properties);
    /// The settings of the engine in use, which is installed first when there is none.
    ComPtr<IUnknown> LabelEngineSettings();
    // AttachLayer fetches the settings from LabelEngineSettings for the call, so a layer is
    // adapted to the engine in use when it joins the map.
    void AdaptLayerLabelsToEngine(ILayer* layer, IUnknown* settings);

    // map/workspaces.cpp
    void RegisterLayerWorkspaces(ILayer* layer);
    // RemoveLayer calls this after the layer has left the list. Earlier, the layer itself would
    // still count among the users of its workspaces and keep the connections open.
    void UnregisterLayerWorkspaces(ILayer* layer);
    void AddWorkspaceConnection(IWorkspace* workspace);
    /// Stops listening to the workspace unless a layer or table still uses it.
    void ReleaseWorkspaceIfUnused(IWorkspace* workspace);
    void PruneWorkspaceConnections(bool keep_used);
    /// The identities of the workspaces that layers and tables read from; only to be compared.
    std::set<IUnknown*> UsedWorkspaces() const;
    void ClearAnnotationTargets(IAnnotationContainer* container);

    // map/graphics_container.cpp
    /// The active graphics layer, after falling back to the basic one if it has lost its data.
    IGraphicsLayer* GetActiveGraphicsLayer();
    // AttachLayer passes whatever layer is added, without asking first whether it holds graphics.
    // The constructor passes attach as false for the basic layer, which it has attached to the
    // screen display itself.
    void RegisterGraphicsLayer(IUnknown* layer, bool attach);
    // The layers that leave the list are passed with detach true; the destructor passes false for
    // the basic layer, the counterpart of its registration in the constructor.
    void UnregisterGraphicsLayer(IUnknown* layer, bool detach);
    // One parameter pack is deduced from the method and the other from the arguments, so an
    // argument may convert to the type that the method expects. The body stands in the source
    // file, so the template can be used there and not from other files.
    template <class Interface, class... Parameters, class... Args>
    HRESULT ForwardToGraphics(HRESULT (Interface::*method)(Parameters...), Args... args);
    HRESULT SpreadOverGraphics(HRESULT (IGraphicsContainer::*method)(IElement*), IElement* element);
    HRESULT LocateGraphicElements(IGeometry* geometry, double tolerance, IEnumElement** found);

    // map/event_queue.cpp
    /// Holds the map's events back while it lives, and then delivers them unless they were delayed before.
    class [[nodiscard]] EventBatch {
    public:
        // Reads the former flag and sets the new one in a single step. If events were not delayed
        // before, an outer batch remembers false and a batch inside it remembers true, so the
        // inner one leaves the delivery to the outer.
        explicit EventBatch(Map& map) : map_(map), was_delayed_(std::exchange(map.events_.delay, VARIANT_TRUE)) {}
        // A copy would flush a second time, and the first of the two destructors could deliver the
        // events too early.
        EventBatch(const EventBatch&) = delete;
        EventBatch& operator=(const EventBatch&) = delete;
        // Runs on each way out of the block, early returns and exceptions included. A remembered
        // true keeps the events waiting, and a false lets them go out. Sinks are called from here,
        // so the map may have changed once the block is left.
        ~EventBatch() { map_.FlushQueuedEvents(was_delayed_); }

    private:
        // A reference without a count: the batch does not keep the map alive and must end before
        // it does.
        Map& map_;
        // The flag as it was before this batch, which tells a nested batch, or one under a
        // caller's own delay, from the outermost one.
        VARIANT_BOOL was_delayed_;
    };
    void QueueMapEvent(MapEventId id, IUnknown* argument);
    // The destructor calls this after it has emptied the lists, so events that are still waiting
    // at that point reach no sink.
    void ClearMapEventQueue();
    void QueueAndFlushMapEvent(MapEventId id, IUnknown* argument);
    void FireItemAddedEvent(MapEventId id, IUnknown* argument);
    /// Queues a change of selection, and delivers it at once unless events are delayed.
    void FireSelectionEvent(MapEventId id, IUnknown* argument);
    // Calls the sinks, which may change the map or queue further events. Indexes and pointers
    // taken from the lists before the call may be out of date after it.
    void DeliverQueuedEvents();
    // The body is in the source file named above, so other files cannot instantiate the template
    // and have to go through the methods that queue an event.
    template <class Event, class... Args>
    void DeliverUnlessDelayed(Event event, const Args&... args);

    // map/time_display.cpp
    void EnsureTimeStep();

    // map/view_states.cpp
    ViewStateRecord& CurrentViewState();
    void ClearViewState(ViewStateRecord& record, bool clear_scale);

    // mapview/activation.cpp
    void InitializeView();
    /// Ends every link through which something outside could reach the map after it is gone.
    void TearDownView();
    void BindToWindow(OLE_HANDLE window, bool managed);
    void ListenToTransformation();
    /// The top-level graphics layers, and the basic one last.
    std::vector<ComPtr<IGraphicsLayer>> TopLevelGraphicsLayers() const;
    /// Whether the screen display is one frame of a host's page, which places and presents it.
    bool IsDisplayManaged() const;

    // mapview/view_properties.cpp
    bool HasPhaseFlag(ViewPhase phase) const;

    // mapview/view_extents.cpp
    /// The one way in which the map changes its visible extent. An unusable extent is dropped.
    void SetVisibleExtent(IEnvelope* extent);
    /// Unless forced, a move of less than half a point leaves the stored extent as it is.
    void UpdateStoredExtent(bool force);
    ComPtr<IEnvelope> ComputeVisibleExtent() const;
    void CopyLayerSpatialReferenceDomain(ILayer* layer);
    double HalfPointInMapUnits() const;
    double GetTwoPointDistance() const;

    // mapview/view_admin.cpp
    bool IsOverCredits(int32_t x, int32_t y);
    void InvalidateViewWindow(OverlayMouseState state);

    // mapview/screen_draw.cpp
    HRESULT DrawScreen(OLE_HANDLE dc, ITrackCancel* tracker);
    void CachedDraw(OLE_HANDLE dc, ITrackCancel* tracker);
    void BlitCompositeCache(OLE_HANDLE dc);
    void RedrawCaches(OLE_HANDLE dc, ITrackCancel* tracker);
    /// True when the picture ended up in the composite cache, from where it still has to reach the window.
    bool DrawPhasesIntoCaches(DrawPass& pass);
    void RedrawBackground(DrawPass& pass, int32_t start);
    /// Redraws the graphics or the selection if its cache is dirty, and else copies the cache.
    void DrawCachedPhase(DrawPass& pass, ViewPhase phase);
    void DrawGraphicSelection(DrawPass& pass);
    void PresentCompositeCache(OLE_HANDLE dc);
    /// Where the geography starts; consumes what the refreshes have noted.
    int32_t TakeRedrawStart();
    // The start is the one that TakeRedrawStart answers. Asking again would give a different
    // answer, since the notes are used up by the first call, so the value is passed on as a
    // parameter.
    bool CanDrawGeographyDirect(int32_t start) const;
    bool IsCacheDirty(CacheId id) const;
    // Takes an index into the top-level layers, the same by which caches_.layer_ids is read.
    CacheId LayerCacheId(int32_t index) const;
    CacheId BackgroundCacheId() const;

    // mapview/quick_draw.cpp
    void CollectBaseMapLayers(double scale);
    void CollectGroupBaseMapLayers(const LayerList& layers, double scale);
    /// True when it drew, and the full draw can be left out.
    bool QuickDrawBaseMapLayers(OLE_HANDLE dc, ITrackCancel* tracker);
    void PresentKeptImage();
    int32_t GetBlendHint() const;

    // mapview/layer_drawing.cpp
    /// Visits the layers of the range from the bottom up, until the pass is cancelled. Layers may come and go
    /// meanwhile.
    void ForEachLayer(LayerRange range, const DrawPass& pass, const LayerVisitor& visit) const;
    // Runs from the bottom layer to the top one, the order in which ForEachLayer visits: five
    // layers give {4, 0}. An empty list gives {-1, 0}, so a walk has to test for the end before
    // its first step.
    LayerRange AllLayers() const { return {LayerCount() - 1, 0}; }
    /// Throws `DrawFailure` when the layer fails under the layer failure switch.
    void DrawLayer(int32_t index, ILayer* layer, LayerPhase phase, DrawPass& pass);
    LayerList LayersWantingDrawNotices();
    // Compares with VARIANT_TRUE, which is -1. A switch stored as 1 would read as off.
    bool StopsOnLayerFailure() const { return draw_.layer_failure_switch == VARIANT_TRUE; }
    /// False when the map's clip leaves nothing to be seen.
    bool ApplyDisplayClip(IDisplay* display);
    /// Takes the map's clip off the display while the result lives, if the layer is exempt from it.
    SavedClip LiftClipForExemptLayer(IDisplay* display, ILayer* layer);
    // The returned scope ends with the variable that holds it, so a discarded result ends at once
    // and spans nothing. The layer name is a view without ownership, and the text behind it must
    // live at least as long as the call.
    DrawLogScope LogDrawStep(const DrawStep& step, std::u16string_view layer_name = {}, bool enabled = true);
    void FireAfterDraw(IDisplay* display, ViewPhase phase);

    // mapview/geography.cpp
    void DrawGeography(DrawPass& pass, LayerRange range);
    bool NeedsGeographyDraw(IDisplay* display) const;
    void DrawLayersIntoCaches(DrawPass& pass, LayerRange range, bool exempt_only);
    void CopyCleanBackground(IDisplay* display) const;
    void StartLayersEarly(const DrawPass& pass, LayerRange range);
    // Gets the index and the layer together. The list may change during a draw, and then the
    // pointer still names the right layer where layers_[index] has become another one.
    void DrawLayerGeography(int32_t index, ILayer* layer, DrawPass& pass);
    void DrawMaskedLayer(int32_t index, ILayer* layer, int32_t level, DrawPass& pass);
    void DrawGeographyByLevels(DrawPass& pass, LayerRange range);
    void DrawLayersAtLevel(DrawPass& pass, LayerRange range, int32_t level);

    // mapview/phases.cpp
    void DrawBackground(IDisplay* display);
    void DrawAnnotationPhase(DrawPass& pass);
    void DrawLayerAnnotation(DrawPass& pass, bool exempt_only);
    void DrawGraphicsLayers(DrawPass& pass);
    ComPtr<ILayer> GetTopLevelLayer(IGraphicsLayer* graphics) const;
    void DrawSelectionPhase(DrawPass& pass);
    void DrawBookmarksOnDisplay(DrawPass& pass);
    void DrawClipBorder(IDisplay* display);

    // mapview/labels.cpp
    void DrawLabels(DrawPass& pass);
    void RunLabelEngine(DrawPass& pass);
    /// True when it added a class whose labels are to be placed, and not only barriers.
    bool CollectLayerLabels(ILayer* layer, ILabelClassCollection* label_set, DrawPass& pass);
    void LogLabelledLayers(ILabelClassCollection* label_set) const;
    void PassOverposterToLayerItems();
    void RefreshLayerItemsForOverposter();
    void CollectLayerItems(ILayer* layer);
    /// False when there is no label set and none can be made.
    bool ClearLabelSet();

    // mapview/output.cpp
    void SetUpOutputDisplay(IDisplay* display, int32_t dpi, IEnvelope* visible_bounds) const;
    HRESULT RunOutput(const OutputRequest& request);
    void SnapOutputBounds(IEnvelope* reference, IEnvelope* output) const;
    bool NeedsBands(ViewPhase phases, OLE_HANDLE dc);
    HRESULT DrawOutput(const OutputRequest& request, bool banded);
    void DrawPhases(const OutputRequest& request, OutputPart part);
    void OutputGraphicSelection(const DrawPass& pass);
    IOutputOptions* OutputOptions();
    bool WantsGdiComments(IDisplay* display);
    bool WantsMapComments(IDisplay* display);

    // mapview/output_bands.cpp
    /// Fails when a band could not be made; the direct part is drawn all the same.
    HRESULT DrawToBands(const OutputRequest& request);
    HRESULT DrawBands(const OutputRequest& request, IDisplayTransformation* unbanded);

    // mapview/raster_boundary.cpp
    RasterBoundary CollectVisibleLayers();
    bool GraphicsPhaseNeedsRaster() const;

    // mapview/refresh.cpp
    /// Each of these answers whether it invalidated anything.
    bool InvalidatePhases(ViewPhase phases, const RefreshRequest& request);
    // These methods have effects besides their answers. Joined with ||, the later ones would be
    // skipped as soon as one had answered true, and their caches would keep an old picture.
    bool InvalidateGeography(const RefreshRequest& request);
    bool InvalidateGraphics(const RefreshRequest& request);
    bool InvalidateGeoSelection(const RefreshRequest& request);
    bool InvalidateGraphicSelection(const RefreshRequest& request);
    bool InvalidateAllLayerCaches(IGeometry* area, double margin);
    void RefreshLayerCache(ILayer* layer, IEnvelope* area, double margin);
    void AddSelectedFeaturesTo(IEnvelope* area);
    void InvalidateCancelledRegion();
    void InvalidateCache(CacheId id, IGeometry* area, double margin);
    void RefreshLayersOnTransform();
    /// From the bottom of the range up, with one entry for each run of layers that share a cache.
    std::vector<CacheId> CollectDistinctCacheIds(LayerRange range) const;
    bool IsAnyCacheDirty(LayerRange range) const;

    // mapview/phase_contents.cpp
    bool HasGraphicsToDraw() const;
    bool HasGraphicsPhaseContent();
    bool HasOverlayContent();
    bool HasVisibleSelection() const;
    bool AnyLayerHasDrawFlag() const;
    bool LayerAffectsGraphicsPhase(ILayer* layer) const;
    /// What a change to the layer can touch.
    ComPtr<IEnvelope> GetLayerRefreshArea(ILayer* layer);
    /// How far, in map units, selection symbols reach beyond their features.
    double GetSelectionMargin() const;

    // mapview/display_events.cpp
    void RecordExtentAndUpdate(IDisplayTransformation* transformation);
    void CheckScaleVisibilityChange();
    /// The dynamic display's event face while dynamic mode is on, else null.
    ComPtr<ITransformEvents> DynamicDisplayEvents() const;
    void RedrawForegroundAfterScroll();
    void InvalidateUncoveredStrips(IDisplay* scrolled, int32_t dx, int32_t dy);

    // mapview/clip_options.cpp
    void ApplyClipOption();
    bool HasClipLayers() const;
    bool IsClipLayer(ILayer* layer) const;

    // mapview/auto_extent.cpp
    void ApplySourceExtent();
    bool IsSourceExtentValid() const;
    /// What the source map shows, widened to the source layer's features there.
    ComPtr<IEnvelope> ComputeSourceGeometry() const;
    void AddAutoExtentMargin(IEnvelope* extent) const;
    ComPtr<IFeatureCursor> SearchLayerByShape(IFeatureLayer* layer, IGeometry* shape) const;
    // The layer list calls this with the stored page index after layers were added, since a new
    // layer has not yet heard of the page.
    void PassPageToLayers(IPageIndex* pages);

    // mapview/selection.cpp
    MapEventId SelectionReplacedEvent(ISelection* former, ISelection* next) const;
    HRESULT SelectFeaturesByShape(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one,
                                  double scale, IDisplay* display);
    HRESULT SelectInLayers(IGeometry* shape, ISelectionEnvironment* environment, VARIANT_BOOL just_one, double scale,
                           IDisplay* display);

    // mapview/map_cache.cpp
    void AutoBuildMapCache(IDisplay* display);

    // mapview/cached_map.cpp
    bool IsDrawnByCachedMap(ILayer* layer, const DrawPass& pass) const;

    // mapview/dynamic_mode.cpp
    HRESULT StartDynamicMode();
    HRESULT StopDynamicMode();
    void SubstituteAllBasemapLayers();

    // mapview/overlays.cpp
    /// A negative index draws all visible entries.
    void DrawOverlays(IDisplay* display, int32_t index);

    // mapview/overlay_texts.cpp
    void BuildMapOverlayTexts(bool force);
    bool HasProviderLayerInView();
    HRESULT ReportBlenderError();

    // The document.
    DocumentProperties document_;
    FrameState frame_;
    // The current reference can be null until a layer brings one. ClearLayers drops the source
    // layer of the domain but leaves the reference in place; AdoptIfFirstLayer may replace it when
    // the next layer comes.
    ReferenceState reference_;
    LayerList layers_;  ///< The top-level layers; index 0 is the top one.
    // basic is the map's own layer. It is not in layers_, and it is null if the constructor could
    // not create it. active falls back to basic when its layer leaves the map, so it can be null
    // as well and has to be tested.
    GraphicsState graphics_;
    BaseArray<ComPtr<IMapSurround>> surrounds_;
    // The destructor releases the entries here directly and does not go through
    // RemoveAllBookmarks.
    BaseArray<ComPtr<ISpatialBookmark>> bookmarks_;
    BaseArray<ComPtr<IStandaloneTable>> tables_;
    LabelEngineState labels_;
    // clearing_layers is true for as long as ClearLayers runs, which tells the clearing of the
    // whole list from the removal of one layer.
    WorkspaceState workspaces_;
    // ClearLayers sets contents_changed here; the methods that add or remove single layers do not
    // write it themselves.
    TimeState time_;
    ViewStates view_states_;
    // delay is the flag that EventBatch sets and hands back. While it is VARIANT_TRUE, queued
    // events wait for a flush.
    EventState events_;

    // The view.
    DisplayState display_;
    DrawState draw_;
    // layer_ids runs parallel to layers_, with the same length and order, and with kNoCache where
    // a layer has no cache yet. InsertEntry, RemoveEntry and MoveLayer change the two together.
    // Code that changes one list must change the other in the same step, or indexes lead to the
    // wrong cache.
    CacheState caches_;
    // visible can be null, for example while InsertLayers is putting the first layers into an
    // empty map, so it is tested before use, as in RemoveLayer.
    ExtentState extents_;
    ClipState clip_;
    AutoExtentState auto_extent_;
    OutputState output_;
    SelectionState selection_;
    OverlayState overlays_;
    // While on is set, LayerToStore may put a substitute into the list. GetLayer can then answer a
    // different object from the one that was added, and comparisons with the caller's pointer need
    // it resolved first.
    DynamicModeState dynamic_;
    // NoteLayerSetChanged empties the cache and sets layer_set_dirty together. As the last field
    // this one is destroyed first, and the fields go in reverse order after the destructor body
    // has emptied the lists.
    MapCacheState map_cache_;
};

}  // namespace oxar::carto
