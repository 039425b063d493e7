/*
 * Declares the table that stands for a stored layer, and the state that ties its reading and
 * writing together. The schema, the aliases and the spatial index's name are loaded as one set,
 * while the extent and shape kinds are filled in on demand and dropped at each change. The writing
 * side is inherited privately, so outside callers reach it through Writer(), which prepares the
 * store first.
 */
#pragma once

#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/layer_schema.h"
#include "suite/geodatabase/row_ids.h"
#include "suite/geodatabase/table.h"
#include "suite/geodatabase/workspace.h"

namespace oxar::suite::data {

/// A table or feature class that is a layer of its workspace's dataset.
class StoredTable final : public Implements<Table, IAliasedTable, IShapeKinds>, private RecordWriter {
public:
    OXAR_CLASS_NAME(StoredTable);
    StoredTable(Workspace& workspace, std::string name);

    const std::string& Name() const override { return name_; }
    SchemaPtr CurrentSchema() override { return schema_; }
    bool HasShapes() const override { return schema_->geometry != nullptr; }
    std::unique_ptr<RecordReader> Read(Query query) override;
    uint64_t Revision() const override { return revision_; }
    RecordWriter& Writer() override;
    ComPtr<ISelectionSet> MakeSelection(Ids ids) override;

    HRESULT AddField(IField* field) override;
    HRESULT DeleteField(IField* field) override;
    HRESULT AddIndex(IIndex* index) override;
    HRESULT GetExtent(IEnvelope** extent) override;
    HRESULT GetFullName(IName** name) override;
    HRESULT GetDatasetType(DatasetType* type) override { return CopyOut(Type(), type); }
    HRESULT GetWorkspace(IWorkspace** workspace) override { return workspace_.CopyTo(workspace); }
    HRESULT Delete() override;
    HRESULT GetShapeKinds(int32_t* kinds) override;

private:
    // The workspace must drop its record of this table before the object goes away. The reference
    // in workspace_ keeps the workspace alive for the call.
    void FinalRelease() override { workspace_->Forget(*this); }
    int64_t Count(Query query) override;

    int32_t InsertRecord(IRow* row) override;
    void UpdateRecord(int32_t id, IRow* row, const Query& query) override;
    void DeleteRecord(int32_t id) override;
    void Flush() override;

    DatasetType Type() const { return schema_->geometry ? DatasetType::FeatureClass : DatasetType::Table; }
    /// Fails once the table has been deleted.
    Connection& Store() const;
    /// The layer, inside a transaction.
    OGRLayer& BeginChange();
    // Copies the columns that the query fetches from the row into the feature, and leaves the rest
    // of the feature as it is.
    void Transfer(IRow* row, const Query& query, OGRFeature& feature) const;
    std::unique_ptr<OGRGeometry> ShapeToStore(IGeometry* shape, OGRwkbGeometryType layer_type) const;
    void RequireWritten(OGRErr result, const GdalMessages& messages) const;
    void NoteChange();
    void LoadSchema();
    void SaveAliases();
    std::string FindRtree() const;
    /// Read from the features, where the driver's is none.
    WKSEnvelope ExtentOfShapes();

    ComPtr<Workspace> workspace_;
    std::string name_;
    SchemaPtr schema_;
    // The aliases as last loaded or saved, against which SaveAliases compares.
    Aliases stored_aliases_;
    // Empty when the layer has no spatial index that reads could use.
    std::string rtree_;
    // Translates between the 32-bit row ids used here and OGR's 64-bit feature ids.
    std::shared_ptr<RowIds> ids_;
    // Unset until asked for, and again after a change.
    std::optional<WKSEnvelope> extent_;
    std::optional<int32_t> shape_kinds_;
    // Only ever goes up, so a caller that remembers the number can tell that rows or fields have
    // changed since.
    uint64_t revision_ = 0;
    bool deleted_ = false;
    /// Rows have changed since the store last wrote down the table's extent and count.
    bool unsynced_ = false;
};

}  // namespace oxar::suite::data
