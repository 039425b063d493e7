/// When the base table is replaced, the join, the relates and the pending names of both follow it.

#include "tables/datasets.h"
#include "tables/name_repair.h"
#include "tables/name_rewriting.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

/// Everything that defines a relationship class, to be changed and put back.
struct Definition {
    struct Side {
        ComPtr<IObjectClass> table;
        String key;
        String label;
    };

    explicit Definition(IRelationshipClass* relationship)
        : name(DatasetNameOf(relationship)),
          first{Get(relationship, &IRelationshipClass::GetFirstClass),
                Get(relationship, &IRelationshipClass::GetFirstKey),
                Get(relationship, &IRelationshipClass::GetFirstLabel)},
          second{Get(relationship, &IRelationshipClass::GetSecondClass),
                 Get(relationship, &IRelationshipClass::GetSecondKey),
                 Get(relationship, &IRelationshipClass::GetSecondLabel)},
          kind(Get(relationship, &IRelationshipClass::GetKind)) {}

    HRESULT ApplyTo(IRelationshipClassEdit* relationship) const {
        return relationship->Redefine(BString(name), first.table, BString(first.key), second.table, BString(second.key),
                                      BString(first.label), BString(second.label), kind);
    }

    /// Null when the keys are not there.
    ComPtr<IRelationshipClass> Instantiate() const {
        return Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory),
                   &IRelationshipClassFactory::Create, BString(name), first.table, BString(first.key), second.table,
                   BString(second.key), BString(first.label), BString(second.label), kind);
    }

    String name;
    Side first, second;
    RelationshipKind kind;
};

bool SameOrEqual(IUnknown* a, IUnknown* b) {
    return SameObject(a, b) || EqualObjects(a, b);
}

/// Moves relates from the table that was shown to the one that is shown now.
struct RelateMover {
    /// The relate itself when the old table has no part in it; null when it cannot be moved.
    ComPtr<IRelationshipClass> Moved(IRelationshipClass* relate) const {
        if (!Supports<IRelationshipClassEdit>(relate)) return nullptr;
        Definition definition(relate);
        const bool first_moves = SameOrEqual(definition.first.table, old_table);
        if (!first_moves && !SameOrEqual(definition.second.table, old_table)) return relate;
        Definition::Side& moving = first_moves ? definition.first : definition.second;
        Definition::Side& staying = first_moves ? definition.second : definition.first;

        moving.key = MovedKey(moving.key, SyntaxFor(first_moves));
        if (FieldIndexOf(new_table, moving.key) < 0) return nullptr;
        moving.table = As<IObjectClass>(new_table);
        moving.label = MovedLabel(moving.label);
        staying.label = DatasetNameOf(new_table);
        const auto moved = definition.Instantiate();
        return Supports<IRelationshipClassName>(FullNameOf(moved)) ? moved : nullptr;
    }

    ComPtr<ISQLSyntax> SyntaxFor(bool first_moves) const {
        if (auto own = SqlSyntaxOf(new_table)) return own;
        return SqlSyntaxOf(InnermostTable(
            new_table, first_moves ? &IJoinedTable::GetSourceTable : &IJoinedTable::GetDestinationTable));
    }

    String MovedKey(String key, ISQLSyntax* syntax) const {
        if (!syntax) return key;
        if (IsQualifiedBy(key, new_dataset, LetterCase::Ignored) ||
            IsQualifiedBy(key, old_dataset, LetterCase::Ignored)) {
            key = BareFieldName(key, syntax);
        }
        return Supports<IJoinedTable>(new_table) && !IsQualified(key) ? QualifiedFieldName(new_dataset, key, syntax)
                                                                      : key;
    }

    String MovedLabel(String label) const {
        const String shown = DatasetNameOf(new_table);
        if (label != shown && !ReplaceInLabel(label, new_dataset, shown, LetterCase::Ignored)) {
            ReplaceInLabel(label, old_dataset, shown, LetterCase::Ignored);
        }
        return label;
    }

    ITable* old_table;
    ITable* new_table;
    // The names of the base tables beneath those two.
    String old_dataset;
    String new_dataset;
};

}  // namespace

HRESULT StandaloneTable::RepointJoinChain(const SourceChange& change) {
    // Innermost first, since each join is made anew on the one within it.
    std::vector<ComPtr<IRelationshipClass>> chain;
    ComPtr<ITable> old_base = display_table_;
    while (const auto joined = old_base.As<IJoinedTable>()) {
        chain.insert(chain.begin(), Get(joined, &IJoinedTable::GetRelationshipClass));
        old_base = Get(joined, &IJoinedTable::GetSourceTable);
        if (!old_base) return E_FAIL;
    }
    if (SameObject(old_base, base_table_)) return S_OK;

    ComPtr<ITable> new_source = base_table_;
    // The joins within that were made anew stay, but never one that shows the old table's rows.
    const auto give_up = [&] {
        ShowJoinedTable(new_source == base_table_ ? nullptr : new_source.Get(), nullptr);
        RebuildFieldInfos();
        FixDisplayField();
        return S_OK;
    };
    for (IRelationshipClass* join : chain) {
        const auto edit = As<IRelationshipClassEdit>(join);
        if (!edit || !Supports<IDataset>(join)) return give_up();
        Definition definition(join);
        const auto leads_to_old_base = [&](const Definition::Side& side) {
            return SameObject(InnermostTable(side.table), old_base);
        };
        Definition::Side& source = leads_to_old_base(definition.first) ? definition.first : definition.second;
        if (!leads_to_old_base(source)) return give_up();

        source.table = new_source.As<IObjectClass>();
        for (Definition::Side* side : {&definition.first, &definition.second})
            side->key = RequalifyKey(side->key, change);
        if (definition.ApplyTo(edit) != S_OK || BuildJoin(join) != S_OK) return give_up();
        if (FAILED(RebuildFieldInfos())) break;
        new_source = display_table_;
    }
    return S_OK;
}

void StandaloneTable::ReconnectPendingJoin(const SourceChange& change) {
    const auto name = pending_join_name_.As<IJoinName>();
    if (!ReplaceNameInJoinName(name, change.old_name, change.new_name)) return;
    RequalifyJoinName(name, change);
    ReplacedPaths replaced;
    const auto join = LookupDataSource(change.new_name, replaced).As<IRelationshipClass>();
    if (join && RebuildJoin(join, join_type_) == S_OK) pending_join_name_.Reset();
}

void StandaloneTable::RepointRelates(ITable* old_display_table, const SourceChange& change) {
    if (!old_display_table || !display_table_ || SameOrEqual(old_display_table, display_table_)) return;
    const RelateMover mover{old_display_table, display_table_, change.old_dataset,
                            Get(base_dataset_, &IDataset::GetSecondName)};
    for (auto& relate : relates_) relate = mover.Moved(relate);
    std::erase(relates_, nullptr);
}

void StandaloneTable::ReconnectPendingRelates(const SourceChange& change) {
    if (!change.old_name || SameOrEqual(change.old_name, change.new_name)) return;
    std::erase_if(pending_relate_names_, [&](IName* pending) {
        const auto name = As<IJoinName>(pending);
        if (!name) return true;
        if (!ReplaceNameInJoinName(name, change.old_name, change.new_name)) return false;
        RequalifyJoinName(name, change);
        return SUCCEEDED(AddRelate(OpenAs<IRelationshipClass>(name)));
    });
}

}  // namespace oxar::carto
