/// The names of relationship classes and joined tables: trees whose leaves are table names.
#pragma once

#include "oxar/suite/relationships.h"
#include "suite/geodatabase/names.h"

namespace oxar::suite::data {

// Describes a relationship class without holding one. Each `Open` builds a new object from the
// definition of that moment, so the setters affect later openings and not objects already opened.
class JoinName final : public Implements<Name, IJoinName, IRelationshipClassName> {
public:
    // Both ends have the same shape, which lets `Load` and `Save` treat them in one loop. The key
    // is the name of the field in `table` that the join compares.
    struct Side {
        ComPtr<IName> table;
        std::u16string key;
        std::u16string label;
    };
    // Kept apart from the class so that `Load` can fill a second one and replace the first in a
    // single move.
    struct Definition {
        std::u16string name;
        Side first, second;
        // No setter here changes the kind, so a name that starts empty stays one-to-one until
        // `Load` reads another.
        RelationshipKind kind = RelationshipKind::OneToOne;
    };

    OXAR_CLASS(JoinName, CLSID_JoinName);
    using Implements::Implements;
    explicit JoinName(Definition definition) : is_(std::move(definition)) {}

    HRESULT Open(IUnknown** object) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

    HRESULT GetFirstClassName(IName** name) override { return is_.first.table.CopyTo(name); }
    HRESULT SetFirstClassName(IName* name) override { return Store(is_.first.table, name); }
    HRESULT GetSecondClassName(IName** name) override { return is_.second.table.CopyTo(name); }
    HRESULT SetSecondClassName(IName* name) override { return Store(is_.second.table, name); }
    HRESULT GetFirstLabel(BSTR* label) override { return CopyOut(is_.first.label, label); }
    HRESULT SetFirstLabel(BSTR label) override { return Store(is_.first.label, label); }
    HRESULT GetSecondLabel(BSTR* label) override { return CopyOut(is_.second.label, label); }
    HRESULT SetSecondLabel(BSTR label) override { return Store(is_.second.label, label); }
    HRESULT GetFirstKey(BSTR* field) override { return CopyOut(is_.first.key, field); }
    HRESULT SetFirstKey(BSTR field) override { return Store(is_.first.key, field); }
    HRESULT GetSecondKey(BSTR* field) override { return CopyOut(is_.second.key, field); }
    HRESULT SetSecondKey(BSTR field) override { return Store(is_.second.key, field); }

private:
    Definition is_;
};

/// A source's selection is a passing thing, and no part of the name.
class JoinedTableName final : public Implements<Name, IJoinedTableName> {
public:
    // Matches `JoinOptions`, except that the source filter is reduced to its where clause.
    // `JoinedTable::GetFullName` fills it by position, so the order of the members matters.
    struct Definition {
        ComPtr<IName> relationship;
        bool forward = true;
        // When true, source rows without a match stay in the joined table.
        bool keep_all_rows = true;
        std::u16string destination_fields;
        std::u16string source_clause;
    };

    OXAR_CLASS(JoinedTableName, CLSID_JoinedTableName);
    using Implements::Implements;
    explicit JoinedTableName(Definition definition) : is_(std::move(definition)) {}

    HRESULT Open(IUnknown** object) override;
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

    // Has no setter beside it: the definition comes whole, from the constructor or from `Load`.
    HRESULT GetRelationshipClassName(IName** name) override { return is_.relationship.CopyTo(name); }

private:
    Definition is_;
};

}  // namespace oxar::suite::data
