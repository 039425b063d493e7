// Tables and feature classes, with their rows, cursors and selection sets.
#pragma once

#include "oxar/com/automation.h"
#include "oxar/com/unknown.h"
#include "oxar/suite/fields.h"
#include "oxar/suite/filters.h"
#include "oxar/suite/names.h"
#include "oxar/suite/workspaces.h"

namespace oxar {

struct IEnvelope;
struct IFeatureClass;
struct IInvalidArea;
struct ITable;
struct ITrackCancel;

/// Anything that a workspace holds, and the workspace itself.
struct IDataset : IUnknown {
    OXAR_INTERFACE_ID("2D04C042-7766-11D0-B77D-00805F7CED21");

    virtual HRESULT GetName(BSTR* name) = 0;  // 3
    /// A new name object, which the caller may change.
    virtual HRESULT GetFullName(IName** name) = 0;  // 4
    /// The name that qualifies the dataset's fields in a join.
    virtual HRESULT GetSecondName(BSTR* name) = 0;          // 5
    virtual HRESULT GetDatasetType(DatasetType* type) = 0;  // 6
    OXAR_UNUSED_SLOTS(7, 9);
    virtual HRESULT GetWorkspace(IWorkspace** workspace) = 0;  // 10
    /// Removes the dataset from its workspace.
    virtual HRESULT Delete() = 0;  // 11
    OXAR_UNUSED_SLOTS(12, 17);
};

/// A dataset or layer that lies somewhere on the earth.
struct IGeoDataset : IUnknown {
    OXAR_INTERFACE_ID("34C20004-4D3C-11D0-92D8-00805F7C28B0");

    virtual HRESULT GetSpatialReference(ISpatialReference** reference) = 0;  // 3
    /// A copy, which the caller may change.
    virtual HRESULT GetExtent(IEnvelope** extent) = 0;  // 4
};

/// A row of a table, or a buffer of values to be inserted. Changing it never changes the table.
struct IRow : IUnknown {
    OXAR_INTERFACE_ID("700CC39D-9635-4E5F-9BD7-9A0883EE6DEC");

    virtual HRESULT GetValue(int32_t index, VARIANT* value) = 0;  // 3
    /// Converts the value to the field's type. The store assigns ids: setting one answers S_FALSE.
    virtual HRESULT SetValue(int32_t index, VARIANT value) = 0;  // 4
    virtual HRESULT GetFields(IFields** fields) = 0;             // 5
    /// -1 for a buffer.
    virtual HRESULT GetObjectId(int32_t* id) = 0;  // 6
    virtual HRESULT GetTable(ITable** table) = 0;  // 7
};

/// A row that takes a shape.
struct IFeatureBuffer : IRow {
    OXAR_INTERFACE_ID("956A4E53-2482-11D1-89D8-006097AFF44E");

    /// Keeps the shape (or null) itself. It is projected to the class's reference when it is written.
    virtual HRESULT SetShape(IGeometry* shape) = 0;  // 8
};

/// A row of a feature class.
struct IFeature : IFeatureBuffer {
    OXAR_INTERFACE_ID("D4803EE9-79F4-11D0-97FC-0080C7F79481");

    virtual HRESULT GetShapeCopy(IGeometry** shape) = 0;                 // 9
    virtual HRESULT GetFeatureClass(IFeatureClass** feature_class) = 0;  // 10
    OXAR_UNUSED_SLOTS(11, 12);
    /// The feature's own shape, or null and S_OK. It stays valid when a recycling cursor moves on.
    virtual HRESULT GetShape(IGeometry** shape) = 0;  // 13
    OXAR_UNUSED_SLOTS(14, 14);
    /// Empty for a feature without a shape.
    virtual HRESULT GetExtent(IEnvelope** extent) = 0;  // 15
};

/// The accumulator that collects the screen area to redraw for a feature.
struct IFeatureRedrawArea : IUnknown {
    OXAR_INTERFACE_ID("B0E8D294-3A9C-11D1-9AA1-080009EC734B");

    OXAR_UNUSED_SLOTS(3, 3);
    virtual HRESULT SetInvalidArea(IInvalidArea* area) = 0;   // 4
    virtual HRESULT GetInvalidArea(IInvalidArea** area) = 0;  // 5
};

/// Reads, updates or inserts rows. Any number of cursors may be open on one table.
struct ICursor : IUnknown {
    OXAR_INTERFACE_ID("32AF3C3F-E894-4151-BEE9-7316C941FD64");

    virtual HRESULT GetFields(IFields** fields) = 0;           // 3
    virtual HRESULT FindField(BSTR name, int32_t* index) = 0;  // 4
    /// S_FALSE and null at the end. A recycling cursor hands out the same object each time.
    virtual HRESULT NextRow(IRow** row) = 0;  // 5
    /// Insert cursors only. `id` may be null.
    virtual HRESULT InsertRow(IRow* buffer, VARIANT* id) = 0;  // 6
    /// Commits what a buffered insert cursor has written. Releasing the cursor does too, but cannot report failure.
    virtual HRESULT Flush() = 0;  // 7
    /// Update cursors only: stores the row's values in, or deletes, the row last read.
    virtual HRESULT UpdateRow(IRow* row) = 0;  // 8
    virtual HRESULT DeleteRow() = 0;           // 9
};

/// A cursor over a feature class.
struct IFeatureCursor : ICursor {
    OXAR_INTERFACE_ID("D4803EF8-79F4-11D0-97FC-0080C7F79481");

    virtual HRESULT NextFeature(IFeature** feature) = 0;                     // 10
    virtual HRESULT InsertFeature(IFeatureBuffer* buffer, VARIANT* id) = 0;  // 11
};

/// Row ids in ascending order.
struct IEnumIds : IUnknown {
    OXAR_INTERFACE_ID("A10FBFB1-1E7B-428B-9C47-19D088656B05");

    /// S_FALSE and -1 at the end.
    virtual HRESULT Next(int32_t* id) = 0;  // 3
    virtual HRESULT Reset() = 0;            // 4
};

/// How a selection set should hold its rows. Ours always hold ids.
enum class SelectionType : int32_t { Ids = 1, Automatic = 3 };

/// How many of the rows found go into a new selection set.
enum class SelectionOption : int32_t { All = 1, OnlyOne = 2, Empty = 3 };

enum class SetOperation : int32_t { Union = 1, Intersection = 2, Difference = 3, SymmetricDifference = 4 };

/// A set of rows of one table.
struct ISelectionSet : IUnknown {
    OXAR_INTERFACE_ID("F7AD47D1-D55E-11D1-8882-0000F877762D");

    virtual HRESULT GetTable(ITable** table) = 0;                    // 3
    virtual HRESULT Add(int32_t id) = 0;                             // 4
    virtual HRESULT AddList(int32_t count, const int32_t* ids) = 0;  // 5
    virtual HRESULT GetCount(int32_t* count) = 0;                    // 6
    /// Makes a new set; neither operand changes.
    virtual HRESULT Combine(ISelectionSet* other, SetOperation operation, ISelectionSet** result) = 0;  // 7
    virtual HRESULT GetIds(IEnumIds** ids) = 0;                                                         // 8
    /// The rows of the set that pass the filter (or null). Over a feature class it answers IFeatureCursor.
    virtual HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) = 0;  // 9
    /// A new set of the rows of this one that pass the filter.
    virtual HRESULT Select(IQueryFilter* filter, ISelectionSet** result) = 0;  // 10
};

/// The schema side of a table or feature class.
struct IClass : IUnknown {
    OXAR_INTERFACE_ID("1AFCDB32-AC09-11D2-8A1E-006097AFF44E");

    /// Ignores case; -1 and S_OK when there is no such field.
    virtual HRESULT FindField(BSTR name, int32_t* index) = 0;  // 3
    /// A stored table lists its id first, then its shape if it has one, then its attributes.
    virtual HRESULT GetFields(IFields** fields) = 0;       // 4
    virtual HRESULT HasObjectIds(VARIANT_BOOL* has) = 0;   // 5
    virtual HRESULT GetObjectIdFieldName(BSTR* name) = 0;  // 6
    virtual HRESULT AddField(IField* field) = 0;           // 7
    virtual HRESULT DeleteField(IField* field) = 0;        // 8
    virtual HRESULT AddIndex(IIndex* index) = 0;           // 9
};

/// Rows of values. Wherever a filter is taken, null means all rows.
struct ITable : IClass {
    OXAR_INTERFACE_ID("FCB01CB5-9F0B-11D0-BEC7-00805F7C4268");

    virtual HRESULT CreateRowBuffer(IRow** buffer) = 0;  // 10
    virtual HRESULT GetRow(int32_t id, IRow** row) = 0;  // 11
    OXAR_UNUSED_SLOTS(12, 19);
    /// Gives the filter's sub-fields, in every row found, the buffer's values.
    virtual HRESULT UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) = 0;                  // 20
    virtual HRESULT DeleteSearchedRows(IQueryFilter* filter) = 0;                                // 21
    virtual HRESULT GetRowCount(IQueryFilter* filter, int32_t* count) = 0;                       // 22
    virtual HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) = 0;  // 23
    virtual HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) = 0;  // 24
    /// A buffered cursor writes in one transaction, from flush to flush.
    virtual HRESULT Insert(VARIANT_BOOL buffered, ICursor** cursor) = 0;  // 25
    virtual HRESULT Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                           ISelectionSet** selection) = 0;  // 26
};

/// A table whose rows have shapes. It also answers ITable, IDataset and IGeoDataset.
struct IFeatureClass : IClass {
    OXAR_INTERFACE_ID("D4803EE6-79F4-11D0-97FC-0080C7F79481");

    virtual HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) = 0;                                           // 10
    virtual HRESULT GetFeatureCount(IQueryFilter* filter, int32_t* count) = 0;                                  // 11
    virtual HRESULT SearchFeatures(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) = 0;  // 12
    virtual HRESULT InsertFeatures(VARIANT_BOOL buffered, IFeatureCursor** cursor) = 0;                         // 13
    /// An object that adds behaviour to the class, such as IUnitSource; usually null.
    virtual HRESULT GetClassExtension(IUnknown** extension) = 0;  // 14
    /// `ids` is a VT_ARRAY | VT_I4, or VT_EMPTY for none. Features come in the order of their ids.
    virtual HRESULT GetFeatures(VARIANT ids, VARIANT_BOOL recycling, IFeatureCursor** cursor) = 0;  // 15
    virtual HRESULT Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                           ISelectionSet** selection) = 0;  // 16
    OXAR_UNUSED_SLOTS(17, 18);
    virtual HRESULT GetShapeType(GeometryType* type) = 0;  // 19
    OXAR_UNUSED_SLOTS(20, 20);
    virtual HRESULT GetShapeFieldName(BSTR* name) = 0;  // 21
    OXAR_UNUSED_SLOTS(22, 25);
    virtual HRESULT GetFeature(int32_t id, IFeature** feature) = 0;  // 26
};

/// What a feature class's shapes are made of: a data source that does not declare one type may mix them.
struct IShapeKinds : IUnknown {
    OXAR_INTERFACE_ID("379F0DD8-6A65-482F-B7BC-55D7ED23E6DB");

    /// The kinds that the shapes hold, parts of collections among them, as ShapeKind values added together.
    virtual HRESULT GetShapeKinds(int32_t* kinds) = 0;  // 3
};

/// A table that can take part in relationships.
struct IObjectClass : IUnknown {
    OXAR_INTERFACE_ID("1AFCDB31-AC09-11D2-8A1E-006097AFF44E");

    virtual HRESULT GetAliasName(BSTR* alias) = 0;  // 3
};

/// Marks a table whose alias is fit to be shown as its name.
struct IAliasedTable : IUnknown {
    OXAR_INTERFACE_ID("720A857D-45A9-4DBF-AA06-73715C654B01");
};

/// A class extension that knows the unit of coordinates which have no spatial reference.
struct IUnitSource : IUnknown {
    OXAR_INTERFACE_ID("4D10C41B-D7E0-11D2-9F41-00C04F6BC6A5");

    OXAR_UNUSED_SLOTS(3, 6);
    virtual HRESULT GetUnitCode(int32_t* units) = 0;  // 7
};

/// An option of a table's source, which a standalone table passes on to its own clients.
struct ITableSourceOption : IUnknown {
    OXAR_INTERFACE_ID("8FA8C2B0-5EA0-47C3-BBD2-509487498154");

    virtual HRESULT GetOptionObject(IUnknown** object) = 0;  // 3
    virtual HRESULT GetOptionFlag(VARIANT_BOOL* flag) = 0;   // 4
};

/// Outgoing events of a table whose schema changed.
struct IObjectClassSchemaEvents : IUnknown {
    OXAR_INTERFACE_ID("F1E8911B-6BC5-11D3-A021-00C04F6BDF0E");

    virtual HRESULT OnFieldAdded(BSTR name) = 0;    // 3
    virtual HRESULT OnFieldDeleted(BSTR name) = 0;  // 4
    virtual HRESULT OnSchemaChanged() = 0;          // 5
};

/// Hands out the rows of any ITable in order. Nulls come first, texts go by code point, ties keep their order.
struct ITableSort : IUnknown {
    OXAR_INTERFACE_ID("2D0F935E-32F5-11D2-A06F-0000F8775BF9");

    virtual HRESULT SetTable(ITable* table) = 0;  // 3
    /// The fields to sort by, separated by commas.
    virtual HRESULT SetFields(BSTR fields) = 0;                            // 4
    virtual HRESULT SetAscending(BSTR field, VARIANT_BOOL ascending) = 0;  // 5
    /// Sorts only these rows.
    virtual HRESULT SetSelectionSet(ISelectionSet* selection) = 0;  // 6
    /// E_ABORT when the tracker (or null) says stop.
    virtual HRESULT Sort(ITrackCancel* tracker) = 0;  // 7
    virtual HRESULT GetRows(ICursor** cursor) = 0;    // 8
};

inline constexpr CLSID CLSID_TableSort = ParseGuid("2D0F935D-32F5-11D2-A06F-0000F8775BF9");
/// An IConnectionHelper for IObjectClassSchemaEvents.
inline constexpr CLSID CLSID_SchemaEventsHelper = ParseGuid("0E66A40F-9087-11D3-9F50-00C04F6BC979");

// The kinds of row that a new table may be asked to hold. They cannot be created.
inline constexpr CLSID CLSID_Row = ParseGuid("7A566981-C114-11D2-8A28-006097AFF44E");
inline constexpr CLSID CLSID_Feature = ParseGuid("52353152-891A-11D0-BEC6-00805F7C4268");

}  // namespace oxar
