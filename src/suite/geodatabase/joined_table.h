/*
 * Shows the rows of a source table together with columns of a related destination table, as a
 * table that can be read but not changed. Shape support, extent and workspace come from the source
 * alone, while the revision takes in both tables. The calls that would edit rows, fields or
 * indexes end in one shared access-denied failure. The schema, the list of joined columns and the
 * key index are kept between calls, so they must be kept in step with one another and with the two
 * tables.
 */
#pragma once

#include "oxar/com/persistence.h"
#include "oxar/suite/relationships.h"
#include "oxar/suite/versions.h"
#include "suite/geodatabase/key_index.h"
#include "suite/geodatabase/table.h"

namespace oxar::suite::data {

struct JoinOptions {
    bool forward = true;
    bool keep_all_rows = true;
    std::u16string destination_fields = u"*";
    ComPtr<IQueryFilter> source_filter;
    // No value and an empty list are different states: the first names no ids at all, the second
    // is a list of none.
    std::optional<Ids> source_ids;
};

/// A hash join: the destination's rows are indexed in memory, and the source's stream past. The schema and the index
/// are made anew when either table has changed.
class JoinedTable final
    : public Implements<Table, IJoinedTable, IJoinedFieldSource, IJoinedTableSettings, IVersionChange, IClone> {
public:
    OXAR_CLASS_NAME(JoinedTable);
    JoinedTable(IRelationshipClass* relationship, JoinOptions options);

    const std::string& Name() const override { return name_; }
    SchemaPtr CurrentSchema() override;
    bool HasShapes() const override { return source_.table->HasShapes(); }
    std::unique_ptr<RecordReader> Read(Query query) override;
    uint64_t Revision() const override {
        // One number stands for the state of both tables. With a first revision of 0 and tables at
        // 4 and 7 it is 11, and an edit that takes the destination to 8 makes it 12.
        return first_revision_ + source_.table->Revision() + destination_.table->Revision();
    }
    // There is no HRESULT to return here, so the failure leaves as an exception instead of passing
    // through Reported.
    RecordWriter& Writer() override { FailReadOnly(); }
    ComPtr<ISelectionSet> MakeSelection(Ids ids) override;

    HRESULT AddField(IField*) override {
        return Reported([&] { FailReadOnly(); });
    }
    HRESULT DeleteField(IField*) override {
        return Reported([&] { FailReadOnly(); });
    }
    HRESULT AddIndex(IIndex*) override {
        return Reported([&] { FailReadOnly(); });
    }
    HRESULT Delete() override {
        return Reported([&] { FailReadOnly(); });
    }
    HRESULT GetExtent(IEnvelope** extent) override { return source_.table->GetExtent(extent); }
    HRESULT GetFullName(IName** name) override;
    HRESULT GetDatasetType(DatasetType* type) override { return CopyOut(DatasetType::JoinedTable, type); }
    HRESULT GetWorkspace(IWorkspace** workspace) override { return source_.table->GetWorkspace(workspace); }

    HRESULT GetSourceTable(ITable** table) override { return source_.table.CopyTo(table); }
    HRESULT GetDestinationTable(ITable** table) override { return destination_.table.CopyTo(table); }
    HRESULT GetRelationshipClass(IRelationshipClass** relationship) override {
        return relationship_.CopyTo(relationship);
    }
    HRESULT GetFieldTable(BSTR field, ITable** table) override;
    HRESULT GetSourceFilter(IQueryFilter** filter) override;
    HRESULT ChangeVersion(IVersion* old_version, IWorkspace* new_workspace, IPairListEdit* changes) override;

    HRESULT Clone(IClone** copy) override;
    HRESULT Assign(IClone*) override {
        return Reported([&] { FailReadOnly(); });
    }
    /// Equal joins show the same rows. Opening the name of a join makes such a twin.
    HRESULT IsEqual(IClone* other, VARIANT_BOOL* equal) override;
    // Identity is a question of the same COM object, hence the comparison through IUnknown: two
    // interfaces of one object may have different addresses.
    HRESULT IsIdentical(IClone* other, VARIANT_BOOL* identical) override {
        return CopyOut(SameObject(AsUnknown(), other), identical);
    }

private:
    struct Side {
        ComPtr<Table> table;
        std::string key;
        /// The table's schema when ours was made.
        SchemaPtr schema;

        // The schema must have been stored before this is called. The position holds for records
        // laid out by that schema, not for those of a later one.
        int32_t KeyColumn() const { return RequireColumn(*schema, key, table->Name()); }
    };

    /// Takes the two sides from the relationship as it is now.
    void Bind();
    void BuildSchema();
    std::shared_ptr<const KeyIndex> CurrentIndex();
    Query SourceQuery(const Query& query, const std::vector<bool>& needed);
    // Since this never returns, callers such as Writer() need no return value.
    [[noreturn]] void FailReadOnly() const {
        Fail("the joined table " + Quoted(name_) + " cannot be changed", E_ACCESSDENIED);
    }

    ComPtr<IRelationshipClass> relationship_;
    JoinOptions options_;
    std::string name_;
    Side source_, destination_;
    uint64_t first_revision_ = 0;

    SchemaPtr schema_;
    /// The destination's columns that are joined.
    std::vector<int32_t> joined_columns_;
    // Shared ownership lets a holder of the old index go on using it after this member is
    // replaced.
    std::shared_ptr<const KeyIndex> index_;
    uint64_t indexed_revision_ = 0;
};

class JoinFactory final : public Implements<Unknown, IJoinFactory> {
public:
    OXAR_CLASS(JoinFactory, CLSID_JoinFactory);
    using Implements::Implements;

    HRESULT Join(IRelationshipClass* relationship, VARIANT_BOOL forward, IQueryFilter* source_filter,
                 IUnknown* source_selection, BSTR destination_fields, VARIANT_BOOL reserved, VARIANT_BOOL keep_all_rows,
                 ITable** table) override;
};

}  // namespace oxar::suite::data
