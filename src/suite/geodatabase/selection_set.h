#pragma once

#include "oxar/suite/relationships.h"
#include "suite/geodatabase/table.h"

namespace oxar::suite::data {

Ids Combined(const Ids& a, const Ids& b, SetOperation operation);

/// The ids of any selection set.
Ids IdsOf(ISelectionSet* selection);

/// What can be done with a set, given its table and its ids.
class SelectionSetBase : public Implements<Unknown, ISelectionSet> {
public:
    using Implements::Implements;

    HRESULT GetTable(ITable** table) final { return table_.CopyTo(table); }
    HRESULT Add(int32_t id) final { return AddList(1, &id); }
    HRESULT GetCount(int32_t* count) final;
    HRESULT Combine(ISelectionSet* other, SetOperation operation, ISelectionSet** result) final;
    HRESULT GetIds(IEnumIds** ids) final;
    HRESULT Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) final;
    HRESULT Select(IQueryFilter* filter, ISelectionSet** result) final;

protected:
    virtual const Ids& CurrentIds() = 0;

    ComPtr<Table> table_;

private:
    Query Restrict(IQueryFilter* filter);
};

class SelectionSet final : public SelectionSetBase {
public:
    OXAR_CLASS_NAME(SelectionSet);
    SelectionSet(Table& table, Ids ids) : ids_(std::move(ids)) { table_ = &table; }

    HRESULT AddList(int32_t count, const int32_t* ids) override;

private:
    const Ids& CurrentIds() override;

    Ids ids_;
    /// Additions are sorted in when the set is next read.
    bool normal_ = true;
};

/// A live view: the rows of a joined table whose source rows are selected.
class SelectionTranslator final : public Implements<SelectionSetBase, IJoinedSelectionSet, ISelectionTranslator> {
public:
    OXAR_CLASS(SelectionTranslator, CLSID_SelectionTranslator);
    using Implements::Implements;

    HRESULT Initialize(IJoinedTable* table, ISelectionSet* source_selection) override;
    HRESULT GetSourceSelectionSet(ISelectionSet** selection) override { return source_.CopyTo(selection); }
    HRESULT AddList(int32_t count, const int32_t* ids) override {
        return source_ ? source_->AddList(count, ids) : E_UNEXPECTED;
    }

private:
    const Ids& CurrentIds() override;

    ComPtr<ISelectionSet> source_;
    /// The last translation, and what it was made from.
    Ids translated_, source_ids_;
    uint64_t revision_ = 0;
};

}  // namespace oxar::suite::data
