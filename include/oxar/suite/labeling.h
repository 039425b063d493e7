// Labels: the classes that say what to write, the engine that finds room for it, and the barriers it keeps clear of.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IDisplayTransformation;
struct IEnvelope;
struct IFeatureLayer;
struct IGeometryCollection;
struct IMap;
struct IScreenDisplay;
struct ITextSymbol;
struct ITrackCancel;
struct IUID;

/// Says which features of a layer are labelled, with what and how.
struct ILabelClass : IUnknown {
    OXAR_INTERFACE_ID("01004142-0D1C-11D2-A26F-080009B6F22B");

    virtual HRESULT GetSymbol(ITextSymbol** symbol) = 0;  // 3
    virtual HRESULT SetSymbol(ITextSymbol* symbol) = 0;   // 4
    virtual HRESULT GetWhereClause(BSTR* where) = 0;      // 5
    virtual HRESULT SetWhereClause(BSTR where) = 0;       // 6
    /// The layer is set for the length of a label pass, and null outside one.
    virtual HRESULT GetLayer(IFeatureLayer** layer) = 0;  // 7
    virtual HRESULT SetLayer(IFeatureLayer* layer) = 0;   // 8
    /// The field whose value is written; empty stands for the layer's display field.
    virtual HRESULT SetExpression(BSTR field) = 0;   // 9
    virtual HRESULT GetExpression(BSTR* field) = 0;  // 10
    OXAR_UNUSED_SLOTS(11, 14);
    /// Not shown at larger scale numbers than this; 0 is no limit.
    virtual HRESULT GetUpperScaleLimit(double* scale) = 0;  // 15
    virtual HRESULT SetUpperScaleLimit(double scale) = 0;   // 16
    virtual HRESULT GetLowerScaleLimit(double* scale) = 0;  // 17
    virtual HRESULT SetLowerScaleLimit(double scale) = 0;   // 18
    OXAR_UNUSED_SLOTS(19, 20);
    /// The class's place, from 1, among all classes of its map.
    virtual HRESULT SetOrder(int32_t order) = 0;            // 21
    virtual HRESULT GetOrder(int32_t* order) = 0;           // 22
    virtual HRESULT GetShowLabels(VARIANT_BOOL* show) = 0;  // 23
    virtual HRESULT SetShowLabels(VARIANT_BOOL show) = 0;   // 24
};

/// The engine's own settings of a label class.
struct ILabelClassPlacement : IUnknown {
    OXAR_INTERFACE_ID("59A8EEBA-8EF7-4143-B497-4EFCAF6A2405");

    OXAR_UNUSED_SLOTS(3, 19);
    /// Answers ILabelPlacement and ILabelBarrierSettings.
    virtual HRESULT GetPlacement(IUnknown** placement) = 0;  // 20
};

/// Whether a class has labels placed at all.
struct ILabelPlacement : IUnknown {
    OXAR_INTERFACE_ID("3141F2FB-38E2-11D1-8809-080009EC732A");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT GetPlaceLabels(VARIANT_BOOL* place) = 0;  // 7
    virtual HRESULT SetPlaceLabels(VARIANT_BOOL place) = 0;   // 8
};

/// Whether the features of a class keep labels off themselves, labelled or not.
struct ILabelBarrierSettings : IUnknown {
    OXAR_INTERFACE_ID("C1E3C2FD-DCC1-4F7E-BE2D-2F989B0B7E6A");

    OXAR_UNUSED_SLOTS(3, 10);
    virtual HRESULT GetIsBarrier(VARIANT_BOOL* barrier) = 0;  // 11
    virtual HRESULT SetIsBarrier(VARIANT_BOOL barrier) = 0;   // 12
};

/// The conversion that an older document's label classes get once their engine is known.
inline constexpr int32_t kConvertToEngine = 4;

/// A label class that has to be brought up to date after loading.
struct ILabelClassConversion : IUnknown {
    OXAR_INTERFACE_ID("695993CE-6BEB-4D52-8B3E-A93B51DE965B");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT Convert(int32_t conversion, IUnknown* engine) = 0;  // 4
};

/// The label classes of a layer, or of a whole label pass.
struct ILabelClassCollection : IUnknown {
    OXAR_INTERFACE_ID("A74B7365-862D-4D38-98E8-0E1A21174C6C");

    virtual HRESULT Add(ILabelClass* label_class) = 0;  // 3
    virtual HRESULT GetCount(int32_t* count) = 0;       // 4
    /// The last two, which may be null, take the class's placed and unplaced elements; ours keep none.
    virtual HRESULT GetItem(int32_t index, ILabelClass** label_class, IUnknown** placed, IUnknown** unplaced) = 0;  // 5
    virtual HRESULT Clear() = 0;                                                                                    // 6
    OXAR_UNUSED_SLOTS(7, 7);
    /// Orders the classes for the engine: by order number, those without one last.
    virtual HRESULT Sort() = 0;  // 8
    OXAR_UNUSED_SLOTS(9, 11);
    virtual HRESULT SuitsEngine(IUnknown* engine_settings, VARIANT_BOOL* suits) = 0;  // 12
};

/// Rewrites label classes for another engine. Its classes are in CATID_LabelConverters.
struct ILabelConverter : IUnknown {
    OXAR_INTERFACE_ID("3A92DE4F-C31A-11D2-9F34-76BC4E6AC621");

    virtual HRESULT CanConvert(ILabelClassCollection* classes, IUnknown* engine_settings, VARIANT_BOOL* can) = 0;  // 3
    virtual HRESULT Convert(int32_t shape_type, IDisplayTransformation* transformation, ILabelClassCollection* classes,
                            ILabelClassCollection* drawn_classes, IUnknown* engine_settings,
                            ILabelClassCollection** converted) = 0;  // 4
};

/// Carries the label classes of a pass to the engine.
struct ILabelPassInput : IUnknown {
    OXAR_INTERFACE_ID("3134F37B-1822-4C8A-A2A8-729D1C5479D7");

    virtual HRESULT SetLabelClasses(ILabelClassCollection* classes) = 0;   // 3
    virtual HRESULT GetLabelClasses(ILabelClassCollection** classes) = 0;  // 4
};

/// Shapes that labels must not cover.
struct IBarrierCollection : IUnknown {
    OXAR_INTERFACE_ID("01C12B92-A3FB-11D2-A2FE-080009B6F22B");

    virtual HRESULT Add(IGeometryCollection* shapes, int32_t weight) = 0;                       // 3
    virtual HRESULT GetCount(int32_t* count) = 0;                                               // 4
    virtual HRESULT GetItem(int32_t index, IGeometryCollection** shapes, int32_t* weight) = 0;  // 5
};

/// A layer or renderer with barriers. A weight of 0 means that it has none.
struct IBarrierProvider : IUnknown {
    OXAR_INTERFACE_ID("01C12B91-A3FB-11D2-A2FE-080009B6F22B");

    virtual HRESULT GetBarrierWeight(int32_t* weight) = 0;                                                     // 3
    virtual HRESULT SetBarrierWeight(int32_t weight) = 0;                                                      // 4
    virtual HRESULT QueryBarriers(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area) = 0;  // 5
};

/// The same, and it can be cancelled.
struct IBarrierProvider2 : IUnknown {
    OXAR_INTERFACE_ID("E2D07333-5605-4EA6-87BD-7830927452E0");

    virtual HRESULT GetBarrierWeight(int32_t* weight) = 0;  // 3
    virtual HRESULT SetBarrierWeight(int32_t weight) = 0;   // 4
    virtual HRESULT QueryBarriersTracked(IScreenDisplay* display, IGeometryCollection* shapes, IEnvelope* area,
                                         ITrackCancel* tracker) = 0;  // 5
};

/// Places labels. Its classes are in CATID_LabelEngines.
struct ILabelEngine : IUnknown {
    OXAR_INTERFACE_ID("E265C5B5-4513-4BB9-B280-27B03AAE5957");

    /// Places the labels of the classes, earlier classes first, and draws them. The barriers may be null.
    virtual HRESULT PlaceLabels(IDisplay* display, ILabelClassCollection* classes, IBarrierCollection* barriers,
                                IUnknown* engine_settings, ITrackCancel* tracker) = 0;  // 3
    OXAR_UNUSED_SLOTS(4, 4);
    virtual HRESULT GetPropertiesClass(IUID** properties_class) = 0;  // 5
};

/// An engine that can keep the labels it placed over a whole frame, for a picture that is drawn in pieces, such as the
/// render blocks of a tile cache. While it keeps them, a pass over the same frame at the same scale with the same
/// label classes paints the labels of the first such pass that touch its piece, and reads no data. Whoever draws the
/// pieces turns it on while the map's data cannot change; turning it off forgets what was kept.
struct ILabelPlacementKeeping : IUnknown {
    OXAR_INTERFACE_ID("FFEE5DED-CB5D-4B1E-9E64-49E2AA981D9A");

    virtual HRESULT SetKeepPlacements(VARIANT_BOOL keep) = 0;   // 3
    virtual HRESULT GetKeepPlacements(VARIANT_BOOL* keep) = 0;  // 4
};

/// Marks an engine that wants the classes of the top layer first.
struct ITopDownLabelEngine : IUnknown {
    OXAR_INTERFACE_ID("20664808-31EA-11A4-890F-0CA0D9EF134C");
};

/// The settings of a map's label engine.
struct ILabelEngineSettings : IUnknown {
    OXAR_INTERFACE_ID("56174F68-1D6E-4349-9DB9-569A7EAC1EA0");

    /// The least distance between two labels.
    virtual HRESULT GetLabelSpacing(double* points) = 0;  // 3
    virtual HRESULT SetLabelSpacing(double points) = 0;   // 4
};

/// What a map saves of its label engine.
struct ILabelEngineProperties : IUnknown {
    OXAR_INTERFACE_ID("8C439003-14EC-11D2-A27E-080009B6F22B");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT GetEngineSettings(IUnknown** settings) = 0;  // 4
};

/// The properties' face that runs a label pass.
struct ILabelDrawing : IUnknown {
    OXAR_INTERFACE_ID("B3B6436F-87E8-42A9-98A7-0F301FC302FD");

    OXAR_UNUSED_SLOTS(3, 5);
    virtual HRESULT DrawLabels(IDisplay* display, ILabelEngine* engine, ILabelPassInput* input, IMap* map,
                               ITrackCancel* tracker) = 0;  // 6
};

/// A renderer that draws from a data set of annotation.
struct IAnnotationTarget : IUnknown {
    OXAR_INTERFACE_ID("C2E6E3EA-6057-4DAF-9D54-A84B2A589307");

    virtual HRESULT SetTarget(IUnknown* container) = 0;   // 3
    virtual HRESULT GetTarget(IUnknown** container) = 0;  // 4
};

/// A layer that is told when its renderer's annotation target has changed.
struct IAnnotationLayerState : IUnknown {
    OXAR_INTERFACE_ID("251C3E11-F119-11D2-9F5E-00C04F6BC78E");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT SetAnnotationDirty(VARIANT_BOOL dirty) = 0;  // 4
};

inline constexpr CLSID CLSID_BarrierCollection = ParseGuid("01C12B93-A3FB-11D2-A2FE-080009B6F22B");
inline constexpr CLSID CLSID_LabelClass = ParseGuid("9433B9AD-01A3-4EF3-908E-D5B359FBD145");
inline constexpr CLSID CLSID_LabelClassCollection = ParseGuid("1D5849F3-0D33-11D2-A26F-080009B6F22B");
inline constexpr CLSID CLSID_LabelEngine = ParseGuid("E0C73D56-6C88-498C-B77C-78606E688C97");
inline constexpr CLSID CLSID_LabelEngineProperties = ParseGuid("3F52C503-C2F8-4735-8D59-975D558395D9");
inline constexpr CLSID CLSID_LabelPassInput = ParseGuid("8C439001-14EC-11D2-A27E-080009B6F22B");
inline constexpr GUID CATID_LabelConverters = ParseGuid("6ED8B756-1BAA-12D3-9FB3-00C04F6BB7A6");
inline constexpr GUID CATID_LabelEngines = ParseGuid("895F0E7F-7451-4F9E-ADAA-B56ABE81D5D3");

}  // namespace oxar
