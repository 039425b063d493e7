// What a layer tells a legend: groups of classes, each a symbol with its texts.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IDisplay;
struct IGeometry;
struct ILegendItem;
struct ISymbol;
struct ITextSymbol;
struct ITrackCancel;

/// How a legend shows a class. A null symbol or a size of 0 leaves the choice to the legend.
struct ILegendClassFormat : IUnknown {
    OXAR_INTERFACE_ID("8EC230F4-049C-4BC1-B50F-05F2C8C2D03B");

    virtual HRESULT GetLabelSymbol(ITextSymbol** symbol) = 0;        // 3
    virtual HRESULT SetLabelSymbol(ITextSymbol* symbol) = 0;         // 4
    virtual HRESULT GetDescriptionSymbol(ITextSymbol** symbol) = 0;  // 5
    virtual HRESULT SetDescriptionSymbol(ITextSymbol* symbol) = 0;   // 6
    virtual HRESULT GetPatchWidth(double* points) = 0;               // 7
    virtual HRESULT SetPatchWidth(double points) = 0;                // 8
    virtual HRESULT GetPatchHeight(double* points) = 0;              // 9
    virtual HRESULT SetPatchHeight(double points) = 0;               // 10
};

/// The count of a class whose features have not been counted.
inline constexpr int32_t kUncounted = -1;

/// One row of a legend.
struct ILegendClass : IUnknown {
    OXAR_INTERFACE_ID("48B1E399-F4DE-4192-82BF-1DC2EF44DC11");

    /// The symbol itself, not a copy: changing it changes how the layer draws.
    virtual HRESULT GetSymbol(ISymbol** symbol) = 0;        // 3
    virtual HRESULT SetSymbol(ISymbol* symbol) = 0;         // 4
    virtual HRESULT GetLabel(BSTR* label) = 0;              // 5
    virtual HRESULT SetLabel(BSTR label) = 0;               // 6
    virtual HRESULT GetDescription(BSTR* description) = 0;  // 7
    virtual HRESULT SetDescription(BSTR description) = 0;   // 8
    /// The format itself, or null.
    virtual HRESULT GetFormat(ILegendClassFormat** format) = 0;  // 9
    virtual HRESULT SetFormat(ILegendClassFormat* format) = 0;   // 10
    /// How many features the last count of a dynamic legend found in this class. It is not saved.
    virtual HRESULT GetFeatureCount(int32_t* count) = 0;  // 11
    virtual HRESULT SetFeatureCount(int32_t count) = 0;   // 12
};

/// Classes under one heading.
struct ILegendGroup : IUnknown {
    OXAR_INTERFACE_ID("547B56BC-EDAD-49DD-B7A6-C57BAC9D8B19");

    virtual HRESULT GetHeading(BSTR* heading) = 0;  // 3
    virtual HRESULT SetHeading(BSTR heading) = 0;   // 4
    OXAR_UNUSED_SLOTS(5, 8);
    virtual HRESULT GetClassCount(int32_t* count) = 0;                         // 9
    virtual HRESULT GetClass(int32_t index, ILegendClass** legend_class) = 0;  // 10
    /// A position outside the list appends.
    virtual HRESULT InsertClass(int32_t position, ILegendClass* legend_class) = 0;  // 11
    virtual HRESULT RemoveClass(int32_t index) = 0;                                 // 12
};

/// A group that has a title even when its heading is empty.
struct ILegendGroupTitle : IUnknown {
    OXAR_INTERFACE_ID("8E60AE2F-FE70-4D55-9B14-DE1A315C4B37");

    virtual HRESULT GetHasTitle(VARIANT_BOOL* has_title) = 0;  // 3
};

/// Answered by layers and renderers.
struct ILegendInfo : IUnknown {
    OXAR_INTERFACE_ID("167C5EA1-AF20-11D1-8817-080009EC732A");

    virtual HRESULT GetLegendGroupCount(int32_t* count) = 0;                  // 3
    virtual HRESULT GetLegendGroup(int32_t index, ILegendGroup** group) = 0;  // 4
    /// The item that the layer wants to be shown with, or null.
    virtual HRESULT GetLegendItem(ILegendItem** item) = 0;                // 5
    virtual HRESULT GetSymbolsAreGraduated(VARIANT_BOOL* graduated) = 0;  // 6
};

enum class DynamicLegendMode : int32_t { Off = 1, Presence = 2, Counts = 3 };

/// A layer that can count the features of each class in an area.
struct IDynamicLegendLayer : IUnknown {
    OXAR_INTERFACE_ID("34B10157-671F-4EC2-8A75-A2F3710E5DCF");

    virtual HRESULT GetSupportsDynamicLegend(VARIANT_BOOL* supports) = 0;  // 3
    /// The layer or its view was refreshed, so counts taken earlier may be stale.
    virtual HRESULT NoteRefreshed() = 0;  // 4
    /// Sets the feature count of every class; to 0 or 1 when only presence is asked for.
    virtual HRESULT ComputeLegendCounts(DynamicLegendMode mode, IDisplay* display, IGeometry* area,
                                        ITrackCancel* tracker) = 0;  // 5
};

inline constexpr CLSID CLSID_LegendClass = ParseGuid("8C7AFD1F-F868-4216-8928-841097A126E9");
inline constexpr CLSID CLSID_LegendClassFormat = ParseGuid("8B7A301D-12E6-4AC5-B8BD-C57063B0EFA7");
inline constexpr CLSID CLSID_LegendGroup = ParseGuid("6647A316-55F1-4444-A693-A71C7D0B09EE");

}  // namespace oxar
