#pragma once

#include "framework/connection_points.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/versions.h"
#include "suite/geodatabase/connection.h"
#include "suite/geodatabase/feature_cache.h"
#include "suite/geodatabase/source.h"

namespace oxar::suite::data {

class StoredTable;

/// One thread's connection to a source. Its tables keep it alive; it knows them only while they live.
class Workspace final
    : public Implements<ConnectionPointContainer, IWorkspace, IFeatureWorkspace, IDataset, ISQLSyntax, IVersion,
                        IWorkspaceEditState, IWorkspaceCache, IFillableWorkspace, IWorkspaceCacheFill> {
public:
    OXAR_CLASS_NAME(Workspace);

    /// This thread's workspace for the path, which is opened if need be.
    static ComPtr<Workspace> Open(const std::string& path);
    static ComPtr<Workspace> CreateNew(const std::string& path);

    /// `fresh` when the store has just been made; see Connection.
    explicit Workspace(Source source, bool fresh = false);

    const std::string& Path() const { return source_.path; }
    Connection& Store();
    FeatureCache& Cache() { return cache_; }

    void Forget(const StoredTable& table);
    void OnChanged(StoredTable& table);
    void OnDeleted(StoredTable& table);

    // IWorkspace
    HRESULT GetWorkspaceFactory(IWorkspaceFactory** factory) override;
    HRESULT IsFolder(VARIANT_BOOL* folder) override { return CopyOut(source_.type == WorkspaceType::Folder, folder); }
    HRESULT GetPath(BSTR* path) override;
    HRESULT GetTableNames(INameList** names) override;

    // IFeatureWorkspace
    HRESULT OpenTable(BSTR name, ITable** table) override;
    HRESULT OpenFeatureClass(BSTR name, IFeatureClass** feature_class) override;
    HRESULT OpenFeatureDataset(BSTR name, IFeatureDataset** dataset) override;
    HRESULT OpenRelationshipClass(BSTR name, IRelationshipClass** relationship) override;
    HRESULT CreateTable(BSTR name, IFields* fields, IUID* row_class, IUID* extension_class, BSTR keyword,
                        ITable** table) override;
    HRESULT CreateFeatureClass(BSTR name, IFields* fields, IUID* row_class, IUID* extension_class, FeatureType type,
                               BSTR shape_field, BSTR keyword, IFeatureClass** feature_class) override;

    // IDataset
    HRESULT GetName(BSTR* name) override;
    HRESULT GetSecondName(BSTR* name) override { return GetName(name); }
    HRESULT GetFullName(IName** name) override;
    HRESULT GetDatasetType(DatasetType* type) override { return CopyOut(DatasetType::Workspace, type); }
    HRESULT GetWorkspace(IWorkspace** workspace) override { return CopyOut<IWorkspace>(this, workspace); }
    /// Only an in-memory workspace can be deleted.
    HRESULT Delete() override;

    // ISQLSyntax
    HRESULT QualifyColumnName(BSTR table, BSTR column, BSTR* qualified) override;
    HRESULT ParseColumnName(BSTR qualified, BSTR* database, BSTR* owner, BSTR* table, BSTR* column) override;

    // IWorkspaceEditState and the cache
    HRESULT IsBeingEdited(VARIANT_BOOL* editing) override { return CopyOut(connection_.InTransaction(), editing); }
    HRESULT EmptyCache() override;
    HRESULT IsCacheValid(VARIANT_BOOL* valid) override { return CopyOut(cache_.IsValid(), valid); }
    HRESULT FillCache(int32_t options, IEnvelope* area, INameList* names, double factor,
                      ITrackCancel* tracker) override;

private:
    void FinalRelease() override;

    ComPtr<StoredTable> TableNamed(const std::string& name);
    ComPtr<StoredTable> NewTable(BSTR name, IFields* fields, BSTR shape_field, bool with_shapes);
    /// False when the tracker said stop.
    bool CacheTable(StoredTable& table, IEnvelope* area, ITrackCancel* tracker);
    [[noreturn]] void FailMissing(const std::string& kind, const std::string& name) const;

    Source source_;
    Connection connection_;
    std::map<std::string, StoredTable*> tables_;
    FeatureCache cache_;
    bool deleted_ = false;
};

}  // namespace oxar::suite::data
