/*
 * Declares a relationship between two tables and the factory that makes it. The object holds one
 * Side for each table, and the getters answer straight from these. Both sides are empty until
 * Redefine has succeeded, and GetWorkspace and GetFullName reach through their tables, so Redefine
 * has to come first. The factory sees to that order.
 */
#pragma once

#include "framework/unknown.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/relationships.h"

namespace oxar::suite::data {

/// A relationship that is stored nowhere: its full name carries its whole definition.
class RelationshipClass final : public Implements<Unknown, IRelationshipClass, IRelationshipClassEdit, IDataset> {
public:
    OXAR_CLASS_NAME(RelationshipClass);

    // Replaces the whole definition at once, on a new object as well as on one in use. Names and
    // full names handed out earlier keep what they were made with.
    HRESULT Redefine(BSTR name, IObjectClass* first_class, BSTR first_key, IObjectClass* second_class, BSTR second_key,
                     BSTR first_label, BSTR second_label, RelationshipKind kind) override;

    HRESULT GetFirstKey(BSTR* field) override { return CopyOut(first_.key, field); }
    HRESULT GetSecondKey(BSTR* field) override { return CopyOut(second_.key, field); }
    HRESULT GetFirstClass(IObjectClass** object_class) override { return first_.table.CopyTo(object_class); }
    HRESULT GetSecondClass(IObjectClass** object_class) override { return second_.table.CopyTo(object_class); }
    HRESULT GetFirstLabel(BSTR* label) override { return CopyOut(first_.label, label); }
    HRESULT GetSecondLabel(BSTR* label) override { return CopyOut(second_.label, label); }
    HRESULT GetKind(RelationshipKind* kind) override { return CopyOut(kind_, kind); }

    HRESULT GetName(BSTR* name) override { return CopyOut(name_, name); }
    // A relationship has a single name, so both getters give the same one.
    HRESULT GetSecondName(BSTR* name) override { return GetName(name); }
    HRESULT GetFullName(IName** name) override;
    HRESULT GetDatasetType(DatasetType* type) override { return CopyOut(DatasetType::RelationshipClass, type); }
    /// That of the first class.
    HRESULT GetWorkspace(IWorkspace** workspace) override;
    // Always fails, since there is nothing in a store to remove.
    HRESULT Delete() override;

private:
    // Holds a reference that keeps the table alive as long as the relationship. The key is a field
    // name, not a position.
    struct Side {
        ComPtr<IObjectClass> table;
        std::u16string key;
        std::u16string label;
    };

    // Returns a complete side or fails, so a Side that comes from here has a table of this
    // component and a key that is not its shape field.
    static Side CheckedSide(IObjectClass* table, BSTR key, BSTR label);

    std::u16string name_;
    Side first_, second_;
    RelationshipKind kind_ = RelationshipKind::OneToOne;
};

class RelationshipClassFactory final : public Implements<Unknown, IRelationshipClassFactory> {
public:
    OXAR_CLASS(RelationshipClassFactory, CLSID_RelationshipClassFactory);
    using Implements::Implements;

    HRESULT Create(BSTR name, IObjectClass* first_class, BSTR first_key, IObjectClass* second_class, BSTR second_key,
                   BSTR first_label, BSTR second_label, RelationshipKind kind,
                   IRelationshipClass** relationship) override;
};

}  // namespace oxar::suite::data
