/*
 * Opens what the names stand for, and moves the names to and from streams. Opening works down the
 * tree: a joined table name opens its relationship name, which in turn opens its two table names,
 * and the objects are built from the results. `Load` and `Save` of a class must handle the same
 * values in the same order, after the version. `Load` fills a fresh definition and takes it over
 * only after a good read, so a broken stream leaves the name as it was.
 */
#include "suite/geodatabase/join_names.h"

#include "platform/kernos/streams.h"
#include "suite/geodatabase/filters.h"
#include "suite/geodatabase/joined_table.h"
#include "suite/geodatabase/relationship_class.h"

namespace oxar::suite::data {
namespace {

// Shared by both formats, so raising it for a change in one raises it for the other.
constexpr int16_t kVersion = 1;

}  // namespace

HRESULT JoinName::Open(IUnknown** object) {
    return HandOut(object, [&] {
        const auto first = OpenNamed<IObjectClass>(is_.first.table);
        const auto second = OpenNamed<IObjectClass>(is_.second.table);
        const auto relationship = Make<RelationshipClass>();
        // The relationship class starts out empty and gets its meaning here. A failure ends the
        // call before the object is handed out.
        Check(relationship->Redefine(BString(is_.name), first, BString(is_.first.key), second, BString(is_.second.key),
                                     BString(is_.first.label), BString(is_.second.label), is_.kind));
        return ComPtr<IRelationshipClass>(relationship);
    });
}

HRESULT JoinName::Load(IStream* stream) {
    return Reported([&] {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        Definition read;
        in.Read(read.name, read.kind);
        // Takes the first side and then the second, each as table, key and label, just as `Save`
        // writes them.
        for (Side* side : {&read.first, &read.second}) in.Read(side->table, side->key, side->label);
        if (in.Ok()) is_ = std::move(read);
        return in.Result();
    });
}

HRESULT JoinName::Save(IStream* stream, BOOL clear_dirty) {
    return Reported([&] {
        StreamWriter out(stream, clear_dirty);
        out.Write(kVersion, is_.name, is_.kind);
        for (const Side* side : {&is_.first, &is_.second}) out.Write(side->table, side->key, side->label);
        return out.Result();
    });
}

HRESULT JoinedTableName::Open(IUnknown** object) {
    return HandOut(object, [&] {
        const ComPtr<IQueryFilter> filter = Make<QueryFilter>();
        Check(filter->SetWhereClause(BString(is_.source_clause)));
        // The values go by position, and the two flags could be swapped unnoticed. The empty last
        // one means that no selection narrows the source.
        const JoinOptions options{is_.forward, is_.keep_all_rows, is_.destination_fields, filter, {}};
        return ComPtr<ITable>(Make<JoinedTable>(OpenNamed<IRelationshipClass>(is_.relationship), options));
    });
}

HRESULT JoinedTableName::Load(IStream* stream) {
    return Reported([&] {
        StreamReader in(stream);
        in.ReadVersion(kVersion);
        Definition read;
        in.Read(read.relationship, read.forward, read.keep_all_rows, read.destination_fields, read.source_clause);
        if (in.Ok()) is_ = std::move(read);
        return in.Result();
    });
}

HRESULT JoinedTableName::Save(IStream* stream, BOOL clear_dirty) {
    return Reported([&] {
        StreamWriter out(stream, clear_dirty);
        out.Write(kVersion, is_.relationship, is_.forward, is_.keep_all_rows, is_.destination_fields,
                  is_.source_clause);
        return out.Result();
    });
}

}  // namespace oxar::suite::data
