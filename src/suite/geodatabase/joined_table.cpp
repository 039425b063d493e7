/*
 * Makes two tables linked by a relationship read as one. For each source row, the destination rows
 * with the same key are looked up in an index, and their values are appended to the row. `Bind`
 * takes tables and keys from the relationship, `BuildSchema` lays out the columns, the source's
 * first, and `Read` combines a source reader with the index. Schema, index and `joined_columns_`
 * must agree on positions, so a new schema drops the index. Both are renewed on demand when the
 * tables below change.
 */
#include "suite/geodatabase/joined_table.h"

#include <algorithm>

#include "suite/geodatabase/field_checker.h"
#include "suite/geodatabase/filters.h"
#include "suite/geodatabase/join_names.h"
#include "suite/geodatabase/record_filter.h"
#include "suite/geodatabase/selection_set.h"

namespace oxar::suite::data {
namespace {

class JoinReader final : public RecordReader {
public:
    struct Plan {
        // Shared, so a running reader keeps its index even if the table builds a newer one
        // meanwhile.
        std::shared_ptr<const KeyIndex> index;
        int32_t key_column;
        bool keep_all_rows;
        /// The columns to fill: those asked for and those that the filter reads.
        std::vector<bool> columns;
        std::unique_ptr<RecordFilter> filter;
    };

    /// `table` is kept alive for `source`, which reads it.
    JoinReader(Table& table, std::unique_ptr<RecordReader> source, Plan plan)
        : table_(&table), source_(std::move(source)), plan_(std::move(plan)) {}

    bool Next(Record& record) override {
        while (NextJoined(record)) {
            // The clause may name fields of either table, so it can be tested only once the row is
            // joined.
            if (!plan_.filter || plan_.filter->Accepts(record)) return true;
        }
        return false;
    }

private:
    bool NextJoined(Record& record) {
        // Moves on only when the matches of the last source row are used up. With source keys 1
        // and 2, and two destination rows for key 1, three records come out if all rows are kept,
        // otherwise two.
        while (match_ == KeyIndex::kNoRow) {
            if (!source_->Next(source_record_)) return false;
            match_ = plan_.index->FirstMatch(source_record_.values[plan_.key_column]);
            if (plan_.keep_all_rows) break;
        }
        // Starting afresh from the source row keeps values of the previous match out of columns
        // that this one does not fill.
        record = source_record_;
        record.values.resize(plan_.columns.size());
        if (match_ == KeyIndex::kNoRow) return true;
        size_t column = source_record_.values.size();
        for (const Value& value : plan_.index->Values(match_)) {
            // A column nobody needs stays empty, but its position still counts.
            if (plan_.columns[column]) record.values[column] = value;
            ++column;
        }
        match_ = plan_.index->NextMatch(match_);
        return true;
    }

    ComPtr<Table> table_;
    std::unique_ptr<RecordReader> source_;
    Plan plan_;
    // Kept between calls, because one source row may give several records.
    Record source_record_;
    int32_t match_ = KeyIndex::kNoRow;
};

bool IsText(FieldType type) {
    return type == FieldType::String || type == FieldType::Date;
}

bool IsJoined(Table& table) {
    return Supports<IJoinedTable>(table.AsUnknown());
}

/// The table that takes this one's place in the new workspace; itself when it lies elsewhere or changes itself.
ComPtr<IObjectClass> InNewVersion(IObjectClass* table, IVersion* old_version, IWorkspace* new_workspace,
                                  IPairListEdit* changes, bool& changed) {
    if (const auto joined = As<IVersionChange>(table)) {
        const HRESULT result = joined->ChangeVersion(old_version, new_workspace, changes);
        Check(result);
        // S_FALSE from a nested join means that nothing changed there. The `|=` preserves a change
        // already found on the other side.
        changed |= result == S_OK;
        return table;
    }
    const auto dataset = As<IDataset>(table);
    if (!SameObject(Get(dataset, &IDataset::GetWorkspace), old_version)) return table;
    const auto tables = As<IFeatureWorkspace>(new_workspace);
    ComPtr<ITable> replacement;
    Check(tables ? tables->OpenTable(Get(dataset, &IDataset::GetName), replacement.Put()) : E_NOINTERFACE);
    changed = true;
    return replacement.As<IObjectClass>();
}

}  // namespace

JoinedTable::JoinedTable(IRelationshipClass* relationship, JoinOptions options)
    : relationship_(relationship), options_(std::move(options)) {
    Bind();
}

void JoinedTable::Bind() {
    const auto side = [&](auto table_getter, auto key_getter) {
        const auto table = ImplementationOf<Table>(Get(relationship_, table_getter));
        if (!table) Fail("a join needs a relationship between two tables", E_INVALIDARG);
        Side made{table, Utf8(Get(relationship_, key_getter)), table->CurrentSchema()};
        made.KeyColumn();
        return made;
    };
    // Both sides are made before any member changes, so an unsuitable relationship leaves the
    // earlier binding in place.
    Side first = side(&IRelationshipClass::GetFirstClass, &IRelationshipClass::GetFirstKey);
    Side second = side(&IRelationshipClass::GetSecondClass, &IRelationshipClass::GetSecondKey);
    // Must come before the sides are replaced, as it builds on the revision so far: after 7, the
    // new start is 8. There is none to build on at the first binding.
    if (source_.table) first_revision_ = Revision() + 1;
    source_ = options_.forward ? first : second;
    destination_ = options_.forward ? second : first;
    name_ = source_.table->Name() + '_' + destination_.table->Name();
    BuildSchema();
}

SchemaPtr JoinedTable::CurrentSchema() {
    // Compares the schema objects, not their contents, so a changed table has to hand out a new
    // object, as `BuildSchema` does.
    if (source_.schema != source_.table->CurrentSchema() ||
        destination_.schema != destination_.table->CurrentSchema()) {
        BuildSchema();
    }
    return schema_;
}

void JoinedTable::BuildSchema() {
    source_.schema = source_.table->CurrentSchema();
    destination_.schema = destination_.table->CurrentSchema();
    auto schema = std::make_shared<Schema>();
    // The position stays right because all source columns come first, in their own order.
    schema->geometry = source_.schema->geometry;
    std::vector<FieldState> fields;
    std::vector<std::string> names;
    const auto add = [&](const Side& side, int32_t index) {
        Column column = side.schema->columns[index];
        // ID of the table Roads becomes Roads.ID. Columns of a nested join already carry such a
        // prefix.
        if (!IsJoined(*side.table)) column.name = side.table->Name() + '.' + column.name;
        column.name = names.emplace_back(UniqueName(column.name, names));
        // Only the very first column can stay an object ID; the destination's becomes a plain
        // integer.
        if (column.type == FieldType::ObjectId && !fields.empty()) column.type = FieldType::Integer;
        FieldState& field = fields.emplace_back(Describe(Get(side.schema->fields, &IFields::GetField, index)));
        field.name = ToUtf16(column.name);
        field.type = column.type;
        // A source row without a match has no values for the destination's fields. The test is by
        // address, so `add` must be given the members themselves, not copies.
        field.nullable |= &side == &destination_;
        schema->columns.push_back(std::move(column));
    };

    for (int32_t i = 0; i < source_.schema->Count(); ++i) add(source_, i);
    Query wanted;
    wanted.columns =
        ParseColumns(*destination_.schema, ToUtf8(options_.destination_fields), destination_.table->Name());
    joined_columns_.clear();
    for (int32_t i = 0; i < destination_.schema->Count(); ++i) {
        if (!wanted.Fetches(i) || destination_.schema->columns[i].type == FieldType::Geometry) continue;
        // Leads back from a joined column to the destination's: with 5 source columns and {0, 3}
        // here, joined column 6 is destination column 3.
        joined_columns_.push_back(i);
        add(destination_, i);
    }
    schema->fields = MakeFields(fields);
    schema_ = std::move(schema);
    // The old index holds values in the order of the old `joined_columns_`.
    index_.reset();
}

std::shared_ptr<const KeyIndex> JoinedTable::CurrentIndex() {
    // Changes to source rows do not matter here, since the index holds destination values alone.
    if (index_ && indexed_revision_ == destination_.table->Revision()) return index_;
    const int32_t key = destination_.KeyColumn();
    // Keys are handled as text only if both sides are text or dates; one numeric side is enough to
    // make it true.
    const bool numeric =
        !IsText(destination_.schema->columns[key].type) || !IsText(source_.schema->columns[source_.KeyColumn()].type);
    Query query;
    // Comes first, as the lines below set flags by position and need the list to have its full
    // length.
    query.FetchIdsOnly(*destination_.schema);
    query.columns[key] = true;
    for (const int32_t column : joined_columns_) query.columns[column] = true;
    index_ = std::make_shared<KeyIndex>(*destination_.table->Read(std::move(query)), key, joined_columns_, numeric);
    indexed_revision_ = destination_.table->Revision();
    return index_;
}

// Passes on what can narrow the source rows by itself. The where clause stays with `JoinReader`,
// because it may name destination fields.
Query JoinedTable::SourceQuery(const Query& query, const std::vector<bool>& needed) {
    Query source = source_.table->Parse(options_.source_filter);
    if (query.area && source.area) source.ids = source_.table->FindIds(source);  // a query has room for one area
    if (query.area) source.area = query.area;
    source.kind = query.kind;
    // All restrictions apply together: IDs {1, 2, 3} and {2, 3, 4} leave {2, 3}. An absent list
    // restricts nothing, while an empty one leaves no rows.
    for (const auto* restriction : {&query.ids, &std::as_const(options_.source_ids)}) {
        if (*restriction)
            source.ids = source.ids ? Combined(*source.ids, **restriction, SetOperation::Intersection) : **restriction;
    }
    source.columns.assign(needed.begin(), needed.begin() + source_.schema->Count());
    // `JoinReader` looks up matches by this value, even if the caller did not ask for it.
    source.columns[source_.KeyColumn()] = true;
    return source;
}

std::unique_ptr<RecordReader> JoinedTable::Read(Query query) {
    // Must run first, since it may renew the sides and `joined_columns_`, on which the rest
    // relies.
    const SchemaPtr schema = CurrentSchema();
    JoinReader::Plan plan{nullptr, source_.KeyColumn(), options_.keep_all_rows, query.columns, nullptr};
    // An empty list asks for all columns and is filled with true; a shorter one is filled up with
    // false.
    plan.columns.resize(schema->columns.size(), query.columns.empty());
    if (!query.where.empty()) {
        plan.filter = std::make_unique<RecordFilter>(*schema, query.where, name_);
        plan.filter->AddUsedColumns(plan.columns);
    }
    plan.index = CurrentIndex();
    auto source = source_.table->Read(SourceQuery(query, plan.columns));
    return std::make_unique<JoinReader>(*source_.table, std::move(source), std::move(plan));
}

ComPtr<ISelectionSet> JoinedTable::MakeSelection(Ids ids) {
    // Joined records keep the ID of their source row, so the selection is made on the source table
    // and wrapped to speak for the join.
    const auto translator = Make<SelectionTranslator>();
    Check(translator->Initialize(this, source_.table->MakeSelection(std::move(ids))));
    return translator;
}

HRESULT JoinedTable::GetFullName(IName** name) {
    return HandOut(name, [&] {
        ComPtr<IName> relationship;
        const auto dataset = relationship_.As<IDataset>();
        Check(dataset ? dataset->GetFullName(relationship.Put()) : E_NOINTERFACE);
        return Make<JoinedTableName>(JoinedTableName::Definition{
            relationship, options_.forward, options_.keep_all_rows, options_.destination_fields,
            Get(options_.source_filter, &IQueryFilter::GetWhereClause).Text()});
    });
}

HRESULT JoinedTable::GetFieldTable(BSTR field, ITable** table) {
    OXAR_CLEAR_OUT(table);
    return Reported([&] {
        int32_t column = CurrentSchema()->Resolve(Utf8(field));
        // An unknown field is no error: the caller gets S_FALSE.
        if (column == kNoColumn) return S_FALSE;
        const bool from_source = column < source_.schema->Count();
        const Side& side = from_source ? source_ : destination_;
        if (!from_source) column = joined_columns_[column - source_.schema->Count()];
        // Goes down through nested joins to the table that owns the field, using the name by which
        // that side knows it, as the joined name may have gained a prefix or a number.
        const auto nested = As<IJoinedFieldSource>(side.table->AsUnknown());
        return nested ? nested->GetFieldTable(ToBString(side.schema->columns[column].name), table)
                      : side.table.CopyTo(table);
    });
}

HRESULT JoinedTable::GetSourceFilter(IQueryFilter** filter) {
    return HandOut(filter, [&]() -> ComPtr<IQueryFilter> {
        // A clone, so that the caller's edits do not reach the join.
        if (options_.source_filter) return CloneOf(options_.source_filter);
        return Make<QueryFilter>();
    });
}

HRESULT JoinedTable::ChangeVersion(IVersion* old_version, IWorkspace* new_workspace, IPairListEdit* changes) {
    if (!old_version || !new_workspace) return E_POINTER;
    return Reported([&] {
        const auto get = [&](auto getter) { return Get(relationship_, getter); };
        bool changed = false;
        const auto first =
            InNewVersion(get(&IRelationshipClass::GetFirstClass), old_version, new_workspace, changes, changed);
        const auto second =
            InNewVersion(get(&IRelationshipClass::GetSecondClass), old_version, new_workspace, changes, changed);
        // Neither table was affected, so relationship and binding stay as they are.
        if (!changed) return S_FALSE;
        const auto edit = relationship_.As<IRelationshipClassEdit>();
        if (!edit) return E_NOINTERFACE;
        Check(edit->Redefine(Get(relationship_.As<IDataset>(), &IDataset::GetName), first,
                             get(&IRelationshipClass::GetFirstKey), second, get(&IRelationshipClass::GetSecondKey),
                             get(&IRelationshipClass::GetFirstLabel), get(&IRelationshipClass::GetSecondLabel),
                             get(&IRelationshipClass::GetKind)));
        // `Redefine` changed the relationship in place, but the join still holds the old tables
        // and schema until it binds again.
        Bind();
        return S_OK;
    });
}

HRESULT JoinedTable::Clone(IClone** copy) {
    // Shares the relationship with this join, but binds anew and builds its own schema and index.
    return HandOut(copy, [&] { return Make<JoinedTable>(relationship_, options_); });
}

HRESULT JoinedTable::IsEqual(IClone* other, VARIANT_BOOL* equal) {
    const auto same = [](const Side& a, const Side& b) {
        return a.key == b.key && (a.table == b.table || EqualObjects(a.table->AsUnknown(), b.table->AsUnknown()));
    };
    const auto rows = [](const JoinOptions& options) {
        // The direction needs no entry, because it shows in which table is the source.
        return std::tuple(options.keep_all_rows, options.destination_fields, options.source_ids,
                          Get(options.source_filter, &IQueryFilter::GetWhereClause).Text());
    };
    return HandOut(equal, [&] {
        const auto table = ImplementationOf<Table>(other);
        if (!table || !IsJoined(*table)) return VARIANT_FALSE;
        // The cast relies on `IsJoined`: no other `Table` class may offer `IJoinedTable`.
        const auto& twin = static_cast<JoinedTable&>(*table);
        return ToVariantBool(same(source_, twin.source_) && same(destination_, twin.destination_) &&
                             rows(options_) == rows(twin.options_));
    });
}

HRESULT JoinFactory::Join(IRelationshipClass* relationship, VARIANT_BOOL forward, IQueryFilter* source_filter,
                          IUnknown* source_selection, BSTR destination_fields, VARIANT_BOOL, VARIANT_BOOL keep_all_rows,
                          ITable** table) {
    return HandOut(table, [&] {
        if (!relationship) Check(E_POINTER);
        JoinOptions options{forward != VARIANT_FALSE,
                            keep_all_rows != VARIANT_FALSE,
                            std::u16string(View(destination_fields)),
                            CloneOf(source_filter),
                            {}};
        // Takes the IDs selected now. Without a selection set no list is stored, and all source
        // rows take part.
        if (const auto selection = As<ISelectionSet>(source_selection)) options.source_ids = IdsOf(selection);
        return Make<JoinedTable>(relationship, std::move(options));
    });
}

}  // namespace oxar::suite::data
