// The schema of a table: fields, geometry definitions and indexes.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct ISQLSyntax;
struct ISpatialReference;
struct IWorkspace;
struct IVariantList;
enum class GeometryType : int32_t;

/// What a field holds. Every field but the id may also hold VT_NULL.
enum class FieldType : int32_t {
    SmallInteger = 0,  ///< VT_I4
    Integer = 1,       ///< VT_I4, or VT_I8 for a value that needs it
    Single = 2,        ///< VT_R8
    Double = 3,        ///< VT_R8
    String = 4,        ///< VT_BSTR
    Date = 5,          ///< VT_BSTR: "2024-03-01" or "2024-03-01T12:30:00"
    ObjectId = 6,      ///< VT_I4, assigned by the store
    Geometry = 7,      ///< VT_UNKNOWN, an IGeometry
};

/// What the shapes of a geometry field are like.
struct IGeometryDef : IUnknown {
    OXAR_INTERFACE_ID("0FF87DB1-9DD3-48A3-9568-4D1C90E4DEC0");

    virtual HRESULT GetGeometryType(GeometryType* type) = 0;       // 3
    virtual HRESULT GetGridCount(int32_t* count) = 0;              // 4
    virtual HRESULT GetGridSize(int32_t index, double* size) = 0;  // 5
    /// The definition's own reference, not a copy; an unknown system when none was set.
    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 6
    virtual HRESULT GetHasHeights(VARIANT_BOOL* heights) = 0;                // 7
    virtual HRESULT GetHasMeasures(VARIANT_BOOL* measures) = 0;              // 8
};

/// Changes a geometry definition.
struct IGeometryDefEdit : IGeometryDef {
    OXAR_INTERFACE_ID("439A0D51-3915-11D1-9CA7-0000F8780619");

    virtual HRESULT SetGeometryType(GeometryType type) = 0;                 // 9
    virtual HRESULT SetGridCount(int32_t count) = 0;                        // 10
    virtual HRESULT SetGridSize(int32_t index, double size) = 0;            // 11
    virtual HRESULT SetSpatialReference(ISpatialReference* reference) = 0;  // 12
    virtual HRESULT SetHasHeights(VARIANT_BOOL heights) = 0;                // 13
    virtual HRESULT SetHasMeasures(VARIANT_BOOL measures) = 0;              // 14
};

/// One column of a table.
struct IField : IUnknown {
    OXAR_INTERFACE_ID("FCB01CB3-9F0B-11D0-BEC7-00805F7C4268");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    /// The name, while no alias is set.
    virtual HRESULT GetAliasName(BSTR* alias) = 0;            // 4
    virtual HRESULT GetType(FieldType* type) = 0;             // 5
    virtual HRESULT GetPrecision(int32_t* precision) = 0;     // 6
    virtual HRESULT GetScale(int32_t* scale) = 0;             // 7
    virtual HRESULT GetNullable(VARIANT_BOOL* nullable) = 0;  // 8
    /// Null unless this is a geometry field.
    virtual HRESULT GetGeometryDef(IGeometryDef** definition) = 0;  // 9
};

/// Changes a field. Of a stored table's field only the alias can change; it is written by the next flush.
struct IFieldEdit : IField {
    OXAR_INTERFACE_ID("300AA631-B207-11D0-BECA-00805F7C4268");

    virtual HRESULT SetName(BSTR name) = 0;                        // 10
    virtual HRESULT SetAliasName(BSTR alias) = 0;                  // 11
    virtual HRESULT SetType(FieldType type) = 0;                   // 12
    virtual HRESULT SetPrecision(int32_t precision) = 0;           // 13
    virtual HRESULT SetScale(int32_t scale) = 0;                   // 14
    virtual HRESULT SetNullable(VARIANT_BOOL nullable) = 0;        // 15
    virtual HRESULT SetGeometryDef(IGeometryDef* definition) = 0;  // 16
};

/// An ordered collection of fields. Its clone holds clones of the fields.
struct IFields : IUnknown {
    OXAR_INTERFACE_ID("6B2072E3-23F7-11D1-89D8-006097AFF44E");

    virtual HRESULT GetFieldCount(int32_t* count) = 0;            // 3
    virtual HRESULT GetField(int32_t index, IField** field) = 0;  // 4
    /// Ignores case; -1 and S_OK when there is no such field.
    virtual HRESULT FindField(BSTR name, int32_t* index) = 0;  // 5
};

/// Changes a collection of fields.
struct IFieldsEdit : IFields {
    OXAR_INTERFACE_ID("6B2072E4-23F7-11D1-89D8-006097AFF44E");

    virtual HRESULT SetFieldCount(int32_t count) = 0;            // 6
    virtual HRESULT SetField(int32_t index, IField* field) = 0;  // 7
    virtual HRESULT AddField(IField* field) = 0;                 // 8
    virtual HRESULT DeleteField(IField* field) = 0;              // 9
};

/// Finds a field whether or not it, or the name asked for, is qualified by a table name.
struct IQualifiedFields : IUnknown {
    OXAR_INTERFACE_ID("C3EDA031-6EC1-11D3-A024-00C04F6BDF0E");

    virtual HRESULT FindFieldIgnoringQualifier(BSTR name, ISQLSyntax* syntax, int32_t* index) = 0;  // 3
};

/// Describes an index over fields of a table.
struct IIndex : IUnknown {
    OXAR_INTERFACE_ID("2063FD01-4CE0-11D1-89DB-006097AFF44E");

    virtual HRESULT GetName(BSTR* name) = 0;          // 3
    virtual HRESULT GetFields(IFields** fields) = 0;  // 4
};

/// Changes an index description.
struct IIndexEdit : IIndex {
    OXAR_INTERFACE_ID("2063FD02-4CE0-11D1-89DB-006097AFF44E");

    virtual HRESULT SetName(BSTR name) = 0;          // 5
    virtual HRESULT SetFields(IFields* fields) = 0;  // 6
};

/// Makes field names legal and unique for a workspace.
struct IFieldChecker : IUnknown {
    OXAR_INTERFACE_ID("7370629B-3E8F-11D2-AAE0-00C04FA33C20");

    virtual HRESULT SetWorkspace(IWorkspace* workspace) = 0;  // 3
    /// `fixed` holds a copy of every field, in order. `renamed` (optional) lists the positions of those
    /// that had to be renamed, and is null when none was.
    virtual HRESULT Validate(IFields* fields, IVariantList** renamed, IFields** fixed) = 0;  // 4
};

inline constexpr CLSID CLSID_Field = ParseGuid("F94F7534-9FDF-11D0-BEC7-00805F7C4268");
inline constexpr CLSID CLSID_Fields = ParseGuid("F94F7535-9FDF-11D0-BEC7-00805F7C4268");
inline constexpr CLSID CLSID_GeometryDef = ParseGuid("439A0D52-3915-11D1-9CA7-0000F8780619");
inline constexpr CLSID CLSID_Index = ParseGuid("826E2701-4DA6-11D1-8824-0000F877762D");
inline constexpr CLSID CLSID_FieldChecker = ParseGuid("84CF806B-3E95-11D2-AAE0-00C04FA33C20");

}  // namespace oxar
