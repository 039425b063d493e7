/// The layer that shows a feature class. Its methods are spread by concern over the feature_layer*.cpp files.
#pragma once

#include "oxar/suite/data_layers.h"
#include "oxar/suite/labeling.h"
#include "oxar/suite/legend_info.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/renderers.h"
#include "oxar/suite/symbols.h"
#include "platform/lamina/time_data.h"
#include "suite/layers/layer_base.h"

namespace oxar::suite {

// Holds one feature class and answers for it as a map layer, a table, a dataset and a selection,
// all over the same private state. Reads go to the class that Shown() picks, which is the join if
// one is open and the stored class otherwise, while edits and dataset calls go to the stored
// class. Row searches, row counts and selections by filter first pass through WithEffectiveFilter,
// which adds the definition query and the filter's time. The selection is kept in terms of the
// stored class and is translated when a caller wants it in terms of the join. Painting features
// needs both a feature class and a renderer to be set beforehand.
class Canvas;

// One object stands behind all these interfaces, so a change made through one is seen through the
// others: a definition query set through ILayerDefinition narrows the next search made through
// ITable. Methods of the same name from different interfaces are told apart by their parameters,
// as the two Search overloads are by their cursor type.
class FeatureLayer final
    : public Implements<LayerBase<ILabelledLayer, IFeatureLayer>, IDrawingLevel, ISymbolLevelSwitch, IFeatureSelection,
                        ITableSelection, ILayerDefinition, ILegendInfo, IDynamicLegendLayer, ILayerRefreshArea,
                        IShapeKindFilter, ILayerArrangeKey, IBarrierProvider2, IDataLayer, IDataLayer2, IDataset,
                        ITable, Inherited<IClass>, IDisplayTable, IAttributeTable, IDisplayRelationshipClass,
                        IDisplayFieldNameAdmin, Mixin<TimeData>, Inherited<ITimeData2>, Inherited<ITimeData>,
                        Mixin<TimeTableDefinition>, Inherited<ITimeTableDefinition>, Mixin<TimeDataDisplay>,
                        Inherited<ITimeDataDisplay>, ITimeDisplayTable2, Inherited<ITimeDisplayTable>> {
public:
    OXAR_CLASS(FeatureLayer, CLSID_FeatureLayer);
    explicit FeatureLayer(IUnknown* outer = nullptr);

    // ILayer, IGeoDataset
    HRESULT GetName(BSTR* name) override { return LayerBase::GetName(name); }
    // Valid means no more than that a feature class is held. A layer without a renderer is still
    // valid, though its geography phase paints nothing.
    HRESULT GetValid(VARIANT_BOOL* valid) override { return CopyOut(source_.features != nullptr, valid); }
    HRESULT GetTipText(double x, double y, double tolerance, BSTR* text) override;
    HRESULT GetSupportedDrawPhases(int32_t* phases) override;
    HRESULT Draw(LayerPhase phase, IDisplay* display, ITrackCancel* tracker) override;
    HRESULT GetSpatialReference(ISpatialReference** reference) override;
    HRESULT GetExtent(IEnvelope** extent) override;

    // IFeatureLayer, IDisplayFieldNameAdmin
    HRESULT GetFeatureClass(IFeatureClass** feature_class) override { return source_.features.CopyTo(feature_class); }
    HRESULT SetFeatureClass(IFeatureClass* feature_class) override;
    HRESULT GetDisplayField(BSTR* field) override { return CopyOut(display_field_, field); }
    // The name is kept as given and is not looked up among the fields here. GetTipText passes it
    // on as the field whose value becomes the tip.
    HRESULT SetDisplayField(BSTR field) override { return Store(display_field_, field); }
    HRESULT GetScaleSymbols(VARIANT_BOOL* scale) override { return CopyOut(look_.scale_symbols, scale); }
    HRESULT SetScaleSymbols(VARIANT_BOOL scale) override { return Store(look_.scale_symbols, scale); }
    HRESULT GetSelectable(VARIANT_BOOL* selectable) override { return CopyOut(selection_.allowed, selectable); }
    HRESULT SetSelectable(VARIANT_BOOL selectable) override { return Store(selection_.allowed, selectable); }
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) override;

    // ILabelledLayer
    HRESULT GetRenderer(IFeatureRenderer** renderer) override { return look_.renderer.CopyTo(renderer); }
    HRESULT SetRenderer(IFeatureRenderer* renderer) override { return Store(look_.renderer, renderer); }
    HRESULT GetShowLabels(VARIANT_BOOL* show) override { return CopyOut(labels_.shown, show); }
    HRESULT SetShowLabels(VARIANT_BOOL show) override { return Store(labels_.shown, show); }
    // Both getters hand out the one collection the layer holds, not a copy, so an edit made to it
    // through either interface is an edit to the layer's labels.
    HRESULT GetEngineLabelClasses(ILabelClassCollection** classes) override { return GetLabelClasses(classes); }
    HRESULT SetLabelEngineSettings(IUnknown* settings) override;
    HRESULT GetLabelClasses(ILabelClassCollection** classes) override { return labels_.classes.CopyTo(classes); }
    HRESULT SetLabelClasses(ILabelClassCollection* classes) override { return Store(labels_.classes, classes); }
    HRESULT GetDisplayFeatureClass(IFeatureClass** feature_class) override { return Shown().CopyTo(feature_class); }

    // IDrawingLevel, ISymbolLevelSwitch
    HRESULT GetLevel(int32_t* level) override { return CopyOut(look_.level, level); }
    // Draw reads this value each time it runs. A caller that paints layers interleaved by level
    // sets a level, draws, and moves on to the next; it has to put kAllDrawingLevels back
    // afterwards, or later draws stay limited to the last level set.
    HRESULT SetLevel(int32_t level) override { return Store(look_.level, level); }
    HRESULT GetUseSymbolLevels(VARIANT_BOOL* use) override { return CopyOut(look_.use_levels, use); }
    HRESULT SetUseSymbolLevels(VARIANT_BOOL use) override { return Store(look_.use_levels, use); }

    // IFeatureSelection, ITableSelection
    HRESULT GetSelectionSet(ISelectionSet** set) override { return selection_.set.CopyTo(set); }
    HRESULT SetSelectionSet(ISelectionSet* set) override;
    // Without a symbol of its own the layer builds a default one on each call, so a change made to
    // that object is lost unless the caller passes it to SetSelectionSymbol.
    HRESULT GetSelectionSymbol(ISymbol** symbol) override { return SelectionSymbol().CopyTo(symbol); }
    // A clone is stored, so later changes to the caller's symbol do not reach the layer.
    HRESULT SetSelectionSymbol(ISymbol* symbol) override { return Store(selection_.symbol, CloneOf(symbol)); }
    // Works because a feature is also a row; the object ID is all that AddRowToSelection takes
    // from it.
    HRESULT AddFeature(IFeature* feature) override { return AddRowToSelection(feature); }
    HRESULT AddRowToSelection(IRow* row) override;
    HRESULT SelectFeatures(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) override;
    HRESULT SelectRows(IQueryFilter* filter, SelectionMethod method, VARIANT_BOOL just_one) override {
        return SelectFeatures(filter, method, just_one);
    }
    // Clearing drops the set instead of emptying it. Code that adds to the selection must
    // therefore call EnsureSelectionSet first, and clearing when there is no set fires no event.
    HRESULT ClearSelection() override { return SetSelectionSet(nullptr); }
    HRESULT FireSelectionChanged() override;

    // ILayerDefinition
    HRESULT GetDefinitionSelectionSet(ISelectionSet** set) override { return CopyOut<ISelectionSet>(nullptr, set); }
    HRESULT GetDefinitionExpression(BSTR* where) override { return CopyOut(definition_, where); }
    HRESULT SetDefinitionExpression(BSTR where) override;

    // IShapeKindFilter
    HRESULT GetShownKind(ShapeKind* kind) override { return CopyOut(look_.kind, kind); }
    HRESULT SetShownKind(ShapeKind kind) override;

    // ILegendInfo, IDynamicLegendLayer
    HRESULT GetLegendGroupCount(int32_t* count) override;
    HRESULT GetLegendGroup(int32_t index, ILegendGroup** group) override;
    HRESULT GetLegendItem(ILegendItem** item) override;
    HRESULT GetSymbolsAreGraduated(VARIANT_BOOL* graduated) override;
    // Counting needs nothing but features to read, so the answer follows validity.
    HRESULT GetSupportsDynamicLegend(VARIANT_BOOL* supports) override { return GetValid(supports); }
    /// Nothing is cached: every count reads the features anew.
    HRESULT NoteRefreshed() override { return S_OK; }
    HRESULT ComputeLegendCounts(DynamicLegendMode mode, IDisplay* display, IGeometry* area,
                                ITrackCancel* tracker) override;

    // ILayerRefreshArea, ILayerArrangeKey, IBarrierProvider2
    HRESULT GetLabelShapeType(int32_t* type) override { return CopyOut(static_cast<int32_t>(ShapeType()), type); }
    HRESULT ExpandRegion(IScreenDisplay* display, IEnvelope* area) override;
    // The key is the number of the shape type, so two layers that show the same type get equal
    // keys and their order has to be settled by something else.
    HRESULT GetArrangeKey(double* key) override { return CopyOut(static_cast<double>(ShapeType()), key); }
    HRESULT GetBarrierWeight(int32_t* weight) override { return CopyOut(labels_.barrier_weight, weight); }
    HRESULT SetBarrierWeight(int32_t weight) override { return Store(labels_.barrier_weight, weight); }
    HRESULT QueryBarriersTracked(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area,
                                 ITrackCancel* tracker) override;

    // IDataLayer, IDataLayer2
    HRESULT GetDataSourceName(IName** name) override { return CloneOf(source_.name).CopyTo(name); }
    HRESULT SetDataSourceName(IName* name) override;
    HRESULT IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) override;
    HRESULT Connect(IName* hint, VARIANT_BOOL* connected) override;
    HRESULT GetRelativeBase(BSTR* folder) override { return CopyOut(source_.relative_base, folder); }
    HRESULT SetRelativeBase(BSTR folder) override { return Store(source_.relative_base, folder); }
    // Goes through the setter instead of resetting the pointer, so that whatever the setter does
    // on a change of class also happens here.
    HRESULT Disconnect() override { return SetFeatureClass(nullptr); }
    HRESULT InWorkspace(IWorkspace* workspace, VARIANT_BOOL* inside) override;

    // IDataset
    HRESULT GetFullName(IName** name) override { return OnStored(&IDataset::GetFullName, name); }
    HRESULT GetSecondName(BSTR* name) override { return OnStored(&IDataset::GetSecondName, name); }
    HRESULT GetDatasetType(DatasetType* type) override { return OnStored(&IDataset::GetDatasetType, type); }
    HRESULT GetWorkspace(IWorkspace** workspace) override { return OnStored(&IDataset::GetWorkspace, workspace); }
    // Deletes the dataset behind the layer, not the layer itself.
    HRESULT Delete() override { return OnStored(&IDataset::Delete); }

    // ITable: reads see the join, writes go to the stored class, and both keep to the definition query.
    HRESULT FindField(BSTR name, int32_t* index) override { return OnShown(&IClass::FindField, name, index); }
    HRESULT GetFields(IFields** fields) override { return OnShown(&IClass::GetFields, fields); }
    HRESULT HasObjectIds(VARIANT_BOOL* has) override { return OnShown(&IClass::HasObjectIds, has); }
    HRESULT GetObjectIdFieldName(BSTR* name) override { return OnShown(&IClass::GetObjectIdFieldName, name); }
    HRESULT AddField(IField* field) override { return OnStored(&IClass::AddField, field); }
    HRESULT DeleteField(IField* field) override { return OnStored(&IClass::DeleteField, field); }
    HRESULT AddIndex(IIndex* index) override { return OnStored(&IClass::AddIndex, index); }
    HRESULT CreateRowBuffer(IRow** buffer) override { return OnStored(&ITable::CreateRowBuffer, buffer); }
    HRESULT GetRow(int32_t id, IRow** row) override { return OnShown(&ITable::GetRow, id, row); }
    HRESULT UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) override;
    HRESULT DeleteSearchedRows(IQueryFilter* filter) override;
    HRESULT GetRowCount(IQueryFilter* filter, int32_t* count) override;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override;
    HRESULT Insert(VARIANT_BOOL buffered, ICursor** cursor) override {
        return OnStored(&ITable::Insert, buffered, cursor);
    }
    HRESULT Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                   ISelectionSet** selection) override;

    // IDisplayTable, IAttributeTable, IDisplayRelationshipClass
    HRESULT GetDisplayTable(ITable** table) override { return Shown().As<ITable>().CopyTo(table); }
    HRESULT SearchDisplayTable(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) override {
        return Search(filter, recycling, cursor);
    }
    HRESULT SelectDisplayTable(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                               ISelectionSet** selection) override;
    HRESULT GetDisplaySelectionSet(ISelectionSet** set) override;
    // Unlike GetDisplayTable this is the stored class even while a join is open.
    HRESULT GetAttributeTable(ITable** table) override { return source_.features.As<ITable>().CopyTo(table); }
    HRESULT GetJoinType(int32_t* type) override;
    HRESULT GetJoinRelationshipClass(IRelationshipClass** relationship) override;
    HRESULT DisplayRelationshipClass(IRelationshipClass* relationship, int32_t type) override;

    // ITimeDisplayTable
    HRESULT RestrictFilterToTime(ITimeValue* time, IQueryFilter* filter) override;
    HRESULT RestrictFilterToTimeRelation(ITimeValue* time, oxarTimeRelation relation, IQueryFilter* filter) override;
    HRESULT RestrictFilterToTimeFilter(IUnknown* time_filter, IQueryFilter* filter) override;

private:
    // What the layer was pointed at. The class can be null while the name is set, which is the
    // state of a layer whose data is not connected.
    struct Source {
        ComPtr<IFeatureClass> features;
        ComPtr<IName> name;  ///< Outlives the connection.
        std::u16string relative_base;
    };
    // An open join has a class; a name without a class is a join that is remembered but not in
    // effect, and Shown() then falls back to the stored class. The three members belong together,
    // so DisplayRelationshipClass replaces them in one assignment.
    struct Join {
        ComPtr<IFeatureClass> features;
        ComPtr<IName> name;  ///< Of the relationship class; kept while it cannot be opened.
        // Zero keeps the rows that have no match, as kJoinKeepsAllRows says, and is also the value
        // left after a join is removed.
        int32_t type = 0;
    };
    struct Look {
        ComPtr<IFeatureRenderer> renderer;
        bool scale_symbols = true;
        bool use_levels = false;
        // The default is no restriction: Draw then paints at all levels instead of one chosen by
        // the caller.
        int32_t level = kAllDrawingLevels;
        // None means that no kind was picked, and the feature class's own type counts.
        ShapeKind kind = ShapeKind::None;
    };
    struct Labels {
        bool shown = false;
        ComPtr<ILabelClassCollection> classes;
        int32_t barrier_weight = 0;
    };
    // A null set and an empty set both mean that nothing is selected. A null symbol means the
    // default highlight, which SelectionSymbol builds to suit the shape type.
    struct Selection {
        bool allowed = true;
        ComPtr<ISelectionSet> set;  ///< Always of the stored class.
        ComPtr<ISymbol> symbol;
    };

    // Must read back the same items in the same order as SaveContents writes them, since the
    // stream is read from front to back. A member added to one has to be added to the other at the
    // same place.
    HRESULT LoadContents(IStream* stream) override;
    HRESULT SaveContents(IStream* stream) override;

    // The single place that decides between join and stored class. It returns a counted reference,
    // so the class stays alive for the length of a call made on it even if the layer's join is
    // replaced meanwhile.
    ComPtr<IFeatureClass> Shown() const { return join_.features ? join_.features : source_.features; }
    /// The type of the shown kind, else the feature class's.
    GeometryType ShapeType() const;
    HRESULT NoData() const;

    /// Calls a method of the stored class, or of the class as it is shown.
    template <class Face, class... Parameters, class... Args>
    HRESULT OnStored(HRESULT (Face::*method)(Parameters...), const Args&... args) const {
        return Call(source_.features, method, args...);
    }
    // The method's parameters and the arguments are deduced as separate packs, so an argument need
    // only convert to its parameter. That is what lets a plain nullptr stand for a filter or a
    // workspace. The temporary from Shown() lives until Call has returned.
    template <class Face, class... Parameters, class... Args>
    HRESULT OnShown(HRESULT (Face::*method)(Parameters...), const Args&... args) const {
        return Call(Shown(), method, args...);
    }
    template <class Face, class... Parameters, class... Args>
    HRESULT Call(IFeatureClass* target, HRESULT (Face::*method)(Parameters...), const Args&... args) const {
        // The interface is asked for at each call. A null result, whether there is no class or the
        // class lacks that interface, ends in NoData() and leaves the output arguments untouched,
        // which is why the searches clear theirs first.
        const auto face = As<Face>(target);
        return face ? (face.Get()->*method)(args...) : NoData();
    }

    /// Calls `action` with a filter that also holds the definition query and the given filter's time.
    template <class Action>
    HRESULT WithEffectiveFilter(IQueryFilter* filter, const Action& action);

    HRESULT Reconnect();
    HRESULT EnsureSelectionSet();
    ComPtr<ISymbol> SelectionSymbol() const;

    // The reach is in points, the unit of symbol sizes, not in map units or pixels.
    ComPtr<IEnvelope> VisibleArea(IDisplay* display, double reach) const;
    HRESULT DrawFeatures(Canvas& canvas, IDisplay* display, ITrackCancel* tracker, int32_t level);
    HRESULT DrawSelection(Canvas& canvas, IDisplay* display, ITrackCancel* tracker);

    Source source_;
    Join join_;
    // Empty means no query, which lets WithEffectiveFilter pass a filter without time straight
    // through.
    std::u16string definition_;
    std::u16string display_field_;
    Look look_;
    Labels labels_;
    Selection selection_;
};

}  // namespace oxar::suite
