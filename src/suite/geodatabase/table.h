#pragma once

#include "framework/connection_points.h"
#include "oxar/suite/geodatabase.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geodatabase/implementation.h"
#include "suite/geodatabase/query.h"

namespace oxar::suite::data {

/// What the rows of a table are written through. Changes are committed by `Flush`.
class RecordWriter {
public:
    /// Returns the new row's id.
    virtual int32_t InsertRecord(IRow* row) = 0;
    /// Stores the columns that `query` fetches.
    virtual void UpdateRecord(int32_t id, IRow* row, const Query& query) = 0;
    virtual void DeleteRecord(int32_t id) = 0;
    virtual void Flush() = 0;

protected:
    ~RecordWriter() = default;
};

/// All that stored and joined tables have in common. A subclass says what the columns are and reads records. The
/// faces of a feature class are answered only when there are shapes.
class Table : public Implements<ConnectionPointContainer, ITable, Inherited<IClass, ITable>, IFeatureClass, IGeoDataset,
                                IDataset, IObjectClass, IImplementation<Table>> {
public:
    static constexpr IID kPrivateIid = ParseGuid("BAB9B703-BF53-495C-8258-BD812605489E");

    virtual const std::string& Name() const = 0;
    virtual SchemaPtr CurrentSchema() = 0;
    virtual bool HasShapes() const = 0;
    /// The reader must not outlive the table.
    virtual std::unique_ptr<RecordReader> Read(Query query) = 0;
    /// Grows whenever rows or columns change.
    virtual uint64_t Revision() const = 0;
    /// Fails for a table that cannot be written.
    virtual RecordWriter& Writer() = 0;
    virtual ComPtr<ISelectionSet> MakeSelection(Ids ids) = 0;

    Query Parse(IQueryFilter* filter) { return ParseFilter(filter, *CurrentSchema(), Name()); }
    ComPtr<IFeatureCursor> OpenCursor(Query query, bool recycling);
    Ids FindIds(Query query, size_t limit = SIZE_MAX);

    HRESULT InternalQueryInterface(REFIID iid, void** object) override;

    // IClass
    HRESULT FindField(BSTR name, int32_t* index) final;
    HRESULT GetFields(IFields** fields) final;
    HRESULT HasObjectIds(VARIANT_BOOL* has) final { return CopyOut(true, has); }
    HRESULT GetObjectIdFieldName(BSTR* name) final;
    HRESULT AddField(IField* field) override = 0;
    HRESULT DeleteField(IField* field) override = 0;
    HRESULT AddIndex(IIndex* index) override = 0;

    // ITable
    HRESULT CreateRowBuffer(IRow** buffer) final;
    HRESULT GetRow(int32_t id, IRow** row) final;
    HRESULT UpdateSearchedRows(IQueryFilter* filter, IRow* buffer) final;
    HRESULT DeleteSearchedRows(IQueryFilter* filter) final;
    HRESULT GetRowCount(IQueryFilter* filter, int32_t* count) final;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) final;
    HRESULT Update(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) final;
    HRESULT Insert(VARIANT_BOOL buffered, ICursor** cursor) final;
    HRESULT Select(IQueryFilter* filter, SelectionType type, SelectionOption option, IWorkspace* scratch,
                   ISelectionSet** selection) final;

    // IFeatureClass
    HRESULT CreateFeatureBuffer(IFeatureBuffer** buffer) final;
    HRESULT GetFeatureCount(IQueryFilter* filter, int32_t* count) final { return GetRowCount(filter, count); }
    HRESULT SearchFeatures(IQueryFilter* filter, VARIANT_BOOL recycling, IFeatureCursor** cursor) final;
    HRESULT InsertFeatures(VARIANT_BOOL buffered, IFeatureCursor** cursor) final;
    HRESULT GetClassExtension(IUnknown** extension) final { return CopyOut<IUnknown>(nullptr, extension); }
    HRESULT GetFeatures(VARIANT ids, VARIANT_BOOL recycling, IFeatureCursor** cursor) final;
    HRESULT GetShapeType(GeometryType* type) final;
    HRESULT GetShapeFieldName(BSTR* name) final;
    HRESULT GetFeature(int32_t id, IFeature** feature) final;

    // IGeoDataset, IDataset and IObjectClass
    HRESULT GetSpatialReference(ISpatialReference** reference) final;
    HRESULT GetName(BSTR* name) final;
    HRESULT GetSecondName(BSTR* name) final { return GetName(name); }
    HRESULT GetAliasName(BSTR* alias) final { return GetName(alias); }

protected:
    virtual int64_t Count(Query query);

private:
    ComPtr<IFeature> FetchRow(int32_t id);
};

}  // namespace oxar::suite::data
