/*
 * Implements selections as lists of row ids, with the operations that are common to them.
 * SelectionSetBase gets its ids from CurrentIds, which a plain set answers from its own list and a
 * translator by looking up the joined rows of another selection. The set operations work on sorted
 * ids, so each source of ids is normalized before use.
 */
#include "suite/geodatabase/selection_set.h"

#include <algorithm>

namespace oxar::suite::data {
namespace {

// Walks its own copy of the ids, so additions to the selection do not disturb an enumeration under
// way. Past the end, Next gives kNoId with S_FALSE.
class IdEnumerator final : public Implements<Unknown, IEnumIds> {
public:
    OXAR_CLASS_NAME(IdEnumerator);
    explicit IdEnumerator(Ids ids) : ids_(std::move(ids)) {}

    HRESULT Next(int32_t* id) override {
        if (position_ < ids_.size()) return CopyOut(ids_[position_++], id);
        OXAR_RETURN_IF_FAILED(CopyOut(kNoId, id));
        return S_FALSE;
    }
    HRESULT Reset() override { return Store(position_, 0U); }

private:
    Ids ids_;
    size_t position_ = 0;
};

}  // namespace

// Both inputs must be sorted, as the standard set algorithms demand, and the result is sorted too.
// From {1,2,3} and {2,3,4}, Difference gives {1} and SymmetricDifference {1,4}.
Ids Combined(const Ids& a, const Ids& b, SetOperation operation) {
    Ids ids;
    const auto out = std::back_inserter(ids);
    switch (operation) {
        case SetOperation::Union: std::set_union(a.begin(), a.end(), b.begin(), b.end(), out); break;
        case SetOperation::Intersection: std::set_intersection(a.begin(), a.end(), b.begin(), b.end(), out); break;
        case SetOperation::Difference: std::set_difference(a.begin(), a.end(), b.begin(), b.end(), out); break;
        case SetOperation::SymmetricDifference:
            std::set_symmetric_difference(a.begin(), a.end(), b.begin(), b.end(), out);
            break;
        default: Fail("unknown way to combine selections", E_INVALIDARG);
    }
    return ids;
}

Ids IdsOf(ISelectionSet* selection) {
    ComPtr<IEnumIds> enumerator;
    Check(selection->GetIds(enumerator.Put()));
    Ids ids;
    // The other set may be of any implementation, so its order is not relied on. Any result but
    // S_OK ends the loop, and no enumerator means no ids.
    for (int32_t id = kNoId; enumerator && enumerator->Next(&id) == S_OK;) ids.push_back(id);
    Normalize(ids);
    return ids;
}

HRESULT SelectionSetBase::GetCount(int32_t* count) {
    return HandOut(count, [&] { return static_cast<int32_t>(CurrentIds().size()); });
}

HRESULT SelectionSetBase::Combine(ISelectionSet* other, SetOperation operation, ISelectionSet** result) {
    return HandOut(result, [&] {
        if (!other) Check(E_POINTER);
        // The other set is read into a copy first, because CurrentIds returns a reference to a
        // member that a call into another selection could change.
        const Ids others = IdsOf(other);
        Ids ids = Combined(CurrentIds(), others, operation);
        return table_->MakeSelection(std::move(ids));
    });
}

HRESULT SelectionSetBase::GetIds(IEnumIds** ids) {
    return HandOut(ids, [&] { return Make<IdEnumerator>(CurrentIds()); });
}

Query SelectionSetBase::Restrict(IQueryFilter* filter) {
    // This comes before the table is used: a translator that was not initialised has no table, and
    // CurrentIds is what reports that.
    const Ids& ids = CurrentIds();
    Query query = table_->Parse(filter);
    query.ids = ids;
    return query;
}

HRESULT SelectionSetBase::Search(IQueryFilter* filter, VARIANT_BOOL recycling, ICursor** cursor) {
    return HandOut(cursor, [&] {
        Query query = Restrict(filter);
        return table_->OpenCursor(std::move(query), recycling);
    });
}

HRESULT SelectionSetBase::Select(IQueryFilter* filter, ISelectionSet** result) {
    return HandOut(result, [&] {
        Query query = Restrict(filter);
        return table_->MakeSelection(table_->FindIds(std::move(query)));
    });
}

HRESULT SelectionSet::AddList(int32_t count, const int32_t* ids) {
    if (count != 0 && !ids) return E_POINTER;
    // The count is checked before the ids are walked, and a single negative id refuses the whole
    // list, so nothing is added in part. Negative ids would clash with kNoId.
    if (count < 0 || std::any_of(ids, ids + count, [](int32_t id) { return id < 0; })) return E_INVALIDARG;
    normal_ = false;
    return Reported([&] { ids_.insert(ids_.end(), ids, ids + count); });
}

const Ids& SelectionSet::CurrentIds() {
    if (!std::exchange(normal_, true)) Normalize(ids_);
    return ids_;
}

HRESULT SelectionTranslator::Initialize(IJoinedTable* table, ISelectionSet* source_selection) {
    if (!table || !source_selection) return E_POINTER;
    const auto joined = ImplementationOf<Table>(table);
    if (!joined) return E_INVALIDARG;
    // A selection that itself wraps a source selection is unwrapped, so that the ids translated
    // are those of source rows.
    const auto wrapped = Get(As<IJoinedSelectionSet>(source_selection), &IJoinedSelectionSet::GetSourceSelectionSet);
    table_ = joined;
    source_ = wrapped ? wrapped.Get() : source_selection;
    // Both lists are cleared together, since no source ids with no translation is a true pair
    // whatever the revision.
    source_ids_.clear();
    translated_.clear();
    return S_OK;
}

const Ids& SelectionTranslator::CurrentIds() {
    if (!source_) Fail("the selection translator has not been initialised", E_UNEXPECTED);
    Ids ids = IdsOf(source_);
    // The source is read on each call, but the search is repeated only when its ids or the table's
    // revision have changed. If the source goes from {3,7} to {3}, the next call searches again;
    // without a change, the last translation is returned.
    if (ids != source_ids_ || revision_ != table_->Revision()) {
        Query query;
        query.ids = ids;
        translated_ = ids.empty() ? Ids() : table_->FindIds(std::move(query));
        source_ids_ = std::move(ids);
        revision_ = table_->Revision();
    }
    return translated_;
}

}  // namespace oxar::suite::data
