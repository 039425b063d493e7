// A feature layer's data source, defaults and stream.
#include "suite/layers/feature_layer.h"

#include "oxar/com/errors.h"
#include "oxar/suite/selection.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/lamina/expression_helper.h"
#include "suite/geometry/shape.h"
#include "suite/layers/renderers.h"

namespace oxar::suite {
namespace {

// Differs from the earlier format only by the shown kind at the very end of the stream.
constexpr int16_t kStreamVersion = 2;
/// Written by a layer that shows all kinds, so that its stream stays as it was.
constexpr int16_t kAllKindsVersion = 1;

// Whatever is neither points nor lines gets the fill symbol, an unknown kind included.
ComPtr<IFeatureRenderer> DefaultRenderer(ShapeKind kind) {
    constexpr OLE_COLOR kLand = MakeRgb(0xD9, 0xE6, 0xC3);
    constexpr OLE_COLOR kAccent = MakeRgb(0xC0, 0x50, 0x3C);
    constexpr OLE_COLOR kInk = MakeRgb(0x50, 0x50, 0x50);
    constexpr double kThinLine = 0.75;
    constexpr double kDotSize = 5;

    const auto renderer = Make<SimpleRenderer>();
    renderer->SetSymbol(kind == ShapeKind::Points  ? As<ISymbol>(MakeMarkerSymbol(kAccent, kDotSize, kWhite, kThinLine))
                        : kind == ShapeKind::Lines ? As<ISymbol>(MakeLineSymbol(kInk, kThinLine))
                                                   : As<ISymbol>(MakeFillSymbol(kLand, kInk, kThinLine)));
    return renderer;
}

// A missing name fails without reporting an error, so `Reconnect` can try the join's name even
// when there is no join. If the name itself cannot be opened, `opened` keeps its former value.
template <class Face>
HRESULT OpenNamed(IName* name, ComPtr<Face>& opened) {
    if (!name) return E_POINTER;
    ComPtr<IUnknown> object;
    OXAR_RETURN_IF_FAILED(name->Open(object.Put()));
    opened = object.As<Face>();
    return opened ? S_OK : ReportError(E_NOINTERFACE, u"the data source is of the wrong kind");
}

/// The name as it would be in the workspace that the hint names, or lies in.
ComPtr<IName> MovedTo(IName* name, IName* hint) {
    auto workspace = As<IWorkspaceName>(hint);
    if (!workspace) workspace = Get(As<IDatasetName>(hint), &IDatasetName::GetWorkspaceName);
    const auto moved = CloneOf(name).As<IDatasetName>();
    // Works on clones, so neither the layer's name nor the hint changes. Any failing step gives
    // null, which `Connect` takes as having nowhere else to look.
    return workspace && moved && SUCCEEDED(moved->SetWorkspaceName(CloneOf(workspace))) ? moved.As<IName>() : nullptr;
}

std::vector<int32_t> IdsOf(ISelectionSet* selection) {
    std::vector<int32_t> ids;
    const auto walk = Get(selection, &ISelectionSet::GetIds);
    for (int32_t id = 0; walk && walk->Next(&id) == S_OK;) ids.push_back(id);
    return ids;
}

}  // namespace

// A new layer starts with one label class, provided that the collection could be created.
FeatureLayer::FeatureLayer(IUnknown* outer) : Implements(outer) {
    AddConnectionPoint(ISelectionEvents::kIid);
    labels_.classes = Create<ILabelClassCollection>(CLSID_LabelClassCollection);
    if (labels_.classes) labels_.classes->Add(Create<ILabelClass>(CLSID_LabelClass));
}

// Always returns a failure; the text names the data set if the layer still remembers one.
HRESULT FeatureLayer::NoData() const {
    const BString dataset = Get(source_.name.As<IDatasetName>(), &IDatasetName::GetName);
    return ReportError(E_FAIL,
                       dataset.IsEmpty() ? u"the layer has no data" : u"cannot reach the data set " + dataset.Text());
}

HRESULT FeatureLayer::GetSpatialReference(ISpatialReference** reference) {
    return Get(source_.features.As<IGeoDataset>(), &IGeoDataset::GetSpatialReference).CopyTo(reference);
}

// A layer without data has no extent, which is a success with a null result and not an error.
HRESULT FeatureLayer::GetExtent(IEnvelope** extent) {
    OXAR_CLEAR_OUT(extent);
    return source_.features ? OnStored(&IGeoDataset::GetExtent, extent) : S_OK;
}

// A shown kind takes precedence over the type of the feature class. While one is set, changing the
// class leaves the kind as it was, so `SetFeatureClass` keeps the renderer.
GeometryType FeatureLayer::ShapeType() const {
    return look_.kind != ShapeKind::None ? TypeFor(look_.kind) : Get(source_.features, &IFeatureClass::GetShapeType);
}

// `LoadContents` also passes the kind it has read through here, so a value outside the four makes
// the load fail.
HRESULT FeatureLayer::SetShownKind(ShapeKind kind) {
    switch (kind) {
        case ShapeKind::None:
        case ShapeKind::Points:
        case ShapeKind::Lines:
        case ShapeKind::Areas: return Store(look_.kind, kind);
        default: return ReportError(E_INVALIDARG, u"a layer shows points, lines or polygons, or all of them");
    }
}

HRESULT FeatureLayer::SetFeatureClass(IFeatureClass* feature_class) {
    // Setting the class that is already there must not cost the layer its selection or its join.
    if (SameObject(feature_class, source_.features)) return S_OK;
    // The former kind and the relationship have to be read now, because the next lines replace
    // what they are derived from.
    const ShapeKind former_kind = KindOf(ShapeType());
    const auto relationship = Get(join_.features.As<IJoinedTable>(), &IJoinedTable::GetRelationshipClass);
    source_.features = feature_class;
    // Only the joined table goes; the join's name and type stay, as `Reconnect` opens that name
    // after this call.
    join_.features.Reset();
    ClearSelection();
    // Without a class, the source name, the renderer and the display field remain, so the layer
    // can be connected again later.
    if (!feature_class) return S_OK;

    const auto dataset = As<IDataset>(feature_class);
    source_.name = Get(dataset, &IDataset::GetFullName);
    // Name and display field are filled in only while empty, so values that were set or loaded
    // survive a change of data.
    if (settings_.name.empty()) settings_.name = Get(dataset, &IDataset::GetName).Text();
    if (display_field_.empty()) {
        BString field;
        ExpressionHelper::GetDefaultDisplayField(As<ITable>(feature_class), field.Put());
        display_field_ = field.Text();
    }
    const ShapeKind kind = KindOf(ShapeType());
    // Going from lines to polygons replaces the renderer, as its symbol would no longer fit. A
    // former kind of `None` means that nothing was known before, as after loading, and then an
    // existing renderer is kept.
    if (!look_.renderer || (former_kind != ShapeKind::None && former_kind != kind))
        look_.renderer = DefaultRenderer(kind);

    // A join that was in force lapses unless it fits the new class too.
    if (relationship && FAILED(DisplayRelationshipClass(relationship, join_.type))) join_ = {};
    return S_OK;
}

// The name is stored before it is opened and stays when that fails, so the layer still knows its
// source and `Connect` can try again.
HRESULT FeatureLayer::SetDataSourceName(IName* name) {
    Disconnect();
    source_.name = CloneOf(name);
    return name ? Reconnect() : S_OK;
}

// Judges by the type of the name alone; nothing is opened, so a supported source may still be out
// of reach.
HRESULT FeatureLayer::IsDataSourceSupported(IName* name, VARIANT_BOOL* supported) {
    return CopyOut(Supports<IFeatureClassName>(name), supported);
}

// The source comes first because the join is applied to the class it sets. If the source cannot be
// opened, nothing changes; if only the join fails, the layer still counts as connected.
HRESULT FeatureLayer::Reconnect() {
    ComPtr<IFeatureClass> features;
    OXAR_RETURN_IF_FAILED(OpenNamed(source_.name, features));
    SetFeatureClass(features);
    if (ComPtr<IRelationshipClass> relationship; SUCCEEDED(OpenNamed(join_.name, relationship))) {
        DisplayRelationshipClass(relationship, join_.type);
    }
    return S_OK;
}

HRESULT FeatureLayer::Connect(IName* hint, VARIANT_BOOL* connected) {
    OXAR_CLEAR_OUT(connected);
    // Nothing to connect to is no error: the caller gets `S_FALSE` and a cleared flag.
    if (!source_.name) return S_FALSE;
    if (!source_.features) {
        if (const HRESULT result = Reconnect(); FAILED(result)) {
            const auto moved = MovedTo(source_.name, hint);
            if (!moved) return result;
            // `Reconnect` opens whatever `source_.name` holds, so the moved name is put in place
            // first and the former one restored if it fails. The error returned is then that of
            // the first attempt, about the layer's own source.
            auto former = std::exchange(source_.name, moved);
            if (FAILED(Reconnect())) source_.name = std::move(former);
            if (!source_.features) return result;
        }
    }
    return CopyOut(true, connected);
}

// A layer that is not connected is in no workspace, so the answer is false and not a failure.
HRESULT FeatureLayer::InWorkspace(IWorkspace* workspace, VARIANT_BOOL* inside) {
    const auto own = Get(source_.features.As<IDataset>(), &IDataset::GetWorkspace);
    return CopyOut(own && SameObject(own, workspace), inside);
}

HRESULT FeatureLayer::SetLabelEngineSettings(IUnknown* settings) {
    // Label classes keep nothing of an engine's; all that there is to tell is whether it can place them.
    return Get(labels_.classes, &ILabelClassCollection::SuitsEngine, settings) ? S_OK : S_FALSE;
}

// The order of the fields is the stream format and must match `LoadContents` step by step. The
// selection is written as plain ids, from which loading fills a set again.
HRESULT FeatureLayer::SaveContents(IStream* stream) {
    StreamWriter out(stream);
    out.Write(look_.kind == ShapeKind::None ? kAllKindsVersion : kStreamVersion, source_.name, join_.name, join_.type,
              definition_, display_field_);
    out.Write(look_.renderer, look_.scale_symbols, look_.use_levels);
    out.Write(labels_.shown, labels_.classes, labels_.barrier_weight);
    out.Write(selection_.allowed, selection_.symbol, IdsOf(selection_.set));
    out.Check(SaveTimeData(stream, FALSE));
    out.Check(SaveTimeTableDefinition(stream, FALSE));
    out.Check(SaveTimeDataDisplay(stream, FALSE));
    // Comes last, so that everything before it, the version aside, is laid out alike in both
    // formats.
    if (look_.kind != ShapeKind::None) out.Write(look_.kind);
    return out.Result();
}

HRESULT FeatureLayer::LoadContents(IStream* stream) {
    Disconnect();
    std::vector<int32_t> selected;
    StreamReader in(stream);
    const int16_t version = in.ReadVersion(kStreamVersion);
    in.Read(source_.name, join_.name, join_.type, definition_, display_field_);
    in.Read(look_.renderer, look_.scale_symbols, look_.use_levels);
    in.Read(labels_.shown, labels_.classes, labels_.barrier_weight);
    in.Read(selection_.allowed, selection_.symbol, selected);
    // The time parts read from the stream directly, past the reader, so they are tried only while
    // all before them went well; otherwise they would start at the wrong position.
    if (in.Ok()) in.Check(LoadTimeData(stream));
    if (in.Ok()) in.Check(LoadTimeTableDefinition(stream));
    if (in.Ok()) in.Check(LoadTimeDataDisplay(stream));
    // A stream of version 1 holds no kind, and one set before the load must not outlive it.
    look_.kind = ShapeKind::None;
    if (in.Ok() && version > kAllKindsVersion) in.Read(look_.kind);
    OXAR_RETURN_IF_FAILED(in.Result());
    OXAR_RETURN_IF_FAILED(SetShownKind(look_.kind));

    // A layer whose data has gone loads all the same, so that it can be repaired.
    if (FAILED(Reconnect()) || selected.empty() || FAILED(EnsureSelectionSet())) return S_OK;
    // The ids wait in a local until now, since `Reconnect` sets the feature class and that clears
    // the selection.
    return selection_.set->AddList(static_cast<int32_t>(selected.size()), selected.data());
}

}  // namespace oxar::suite
