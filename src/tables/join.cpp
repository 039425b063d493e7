/// Making and dropping the joined table.

#include "framework/kx_clone.h"
#include "tables/datasets.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

// The clauses are compared as text, so the same condition in other words counts as different. That
// costs no more than making the table again.
bool WasMadeWith(ITable* joined, IRelationshipClass* join, const String& where_clause) {
    const auto filter = Get(As<IJoinedTableSettings>(joined), &IJoinedTableSettings::GetSourceFilter);
    return Get(filter, &IQueryFilter::GetWhereClause).View() == where_clause &&
           IsRelClassTheSame(join, Get(As<IJoinedTable>(joined), &IJoinedTable::GetRelationshipClass));
}

HRESULT MakeJoinedTable(ITable* base, IRelationshipClass* join, int32_t type, IUnknown* selection,
                        ComPtr<ITable>& joined) {
    const auto factory = Create<IJoinFactory>(CLSID_JoinFactory);
    if (!factory) return E_FAIL;
    // The direction depends on which side the base table is. The first class may itself be a
    // joined table: if it joins roads to owners, its innermost source is roads, and a base table
    // roads gives true.
    const bool forward = SameObject(InnermostTable(Get(join, &IRelationshipClass::GetFirstClass)), base);
    ComPtr<ITable> made;
    OXAR_RETURN_IF_FAILED(factory->Join(join, ToVariantBool(forward), Create<IQueryFilter>(CLSID_QueryFilter),
                                        selection, BString(u"*"), VARIANT_FALSE,
                                        ToVariantBool(type == kJoinKeepAllRows), made.Put()));
    // Written only after the factory has succeeded, so that BuildJoin sees null after a failure.
    joined = made;
    return joined ? S_OK : E_FAIL;
}

}  // namespace

HRESULT StandaloneTable::GetJoinType(int32_t* type) {
    // The type is given even when nothing is joined; S_FALSE tells that it is not in force.
    OXAR_RETURN_IF_FAILED(CopyOut(join_type_, type));
    return display_table_ ? S_OK : S_FALSE;
}

HRESULT StandaloneTable::DisplayRelationshipClass(IRelationshipClass* join, int32_t type) {
    // The caller's pointer may be one that only the list of relates keeps alive.
    const ComPtr<IRelationshipClass> keep_alive = join;
    return Guarded([&] {
        RemoveAllRelates();
        const FieldInfoList backup = EntriesOf(field_infos_);
        // A null join takes the present one away. The entries are reapplied in either case, also
        // after a failure, because RebuildJoin has emptied them.
        const HRESULT result = RebuildJoin(join, type);
        ReapplyFieldInfos(backup);
        return result;
    });
}

HRESULT StandaloneTable::RebuildJoin(IRelationshipClass* join, int32_t type) {
    // Nothing that shapes the joined table has changed, so it stays, and so does the field
    // information. Only the relationship object is exchanged.
    if (type == join_type_ && WasMadeWith(display_table_, join, definition_query_))
        return Store(join_relationship_class_, join);
    // BuildJoin reads the type from the member, so it is set first, and it stays set if the join
    // fails.
    join_type_ = type;
    if (join && !base_table_) return E_FAIL;
    const HRESULT result = BuildJoin(join);
    // Needed after a failure too, since BuildJoin has then gone back to the base table and its
    // fields. The result returned is that of the join.
    RebuildFieldInfos();
    return result;
}

HRESULT StandaloneTable::BuildJoin(IRelationshipClass* join) {
    ComPtr<ITable> joined;
    const HRESULT result = join ? MakeJoinedTable(base_table_, join, join_type_, layer_base_object_, joined) : S_OK;
    // A failed join shows the base table alone, not the former joined table. FixDisplayField has
    // to come after this, as it looks at the table now shown.
    ShowJoinedTable(joined, joined ? join : nullptr);
    FixDisplayField();
    // After a failure the pending name is kept, and GetJoinName can still give it.
    if (joined) pending_join_name_.Reset();
    return result;
}

void StandaloneTable::ShowJoinedTable(ITable* joined, IRelationshipClass* join) {
    display_table_ = joined;
    join_relationship_class_ = join;
    // This selection was derived for the joined table that is being replaced.
    derived_selection_set_.Reset();
    fields_ = Get(GetSearchTable(), &IClass::GetFields);
}

HRESULT StandaloneTable::GetJoinName(IJoinName** name) {
    if (!name) return E_INVALIDARG;
    ComPtr<IUnknown> copy;
    if (pending_join_name_) {
        // The client gets a copy, so its changes do not reach the pending name.
        CloneViaMemoryStream(pending_join_name_, copy.Put());
    } else {
        copy = FullNameOf(join_relationship_class_);
    }
    copy.As<IJoinName>().CopyTo(name);
    return *name ? S_OK : E_FAIL;
}

HRESULT StandaloneTable::SetJoinName(IUnknown* name) {
    if (!name) return E_INVALIDARG;
    // Opened before anything changes, so a name that leads to no relationship class leaves the
    // present join alone.
    const auto join = OpenAs<IRelationshipClass>(name);
    if (!join) return E_FAIL;
    OXAR_RETURN_IF_FAILED(Guarded([&] { return RebuildJoin(join, join_type_); }));
    pending_join_name_.Reset();
    return S_OK;
}

}  // namespace oxar::carto
