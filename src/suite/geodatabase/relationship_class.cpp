/*
 * Keeps a relationship between two tables in memory and checks it as it is defined. Redefine is
 * the one place that sets the definition, and the factory runs it before handing an object out.
 * GetFullName turns the held tables into names, so that the result describes the relationship
 * without holding its tables.
 */
#include "suite/geodatabase/relationship_class.h"

#include "suite/geodatabase/join_names.h"
#include "suite/geodatabase/table.h"

namespace oxar::suite::data {

// The key is checked against the table's schema of this moment, but only its name is kept, in the
// caller's spelling. A later change of the schema is not noticed here.
RelationshipClass::Side RelationshipClass::CheckedSide(IObjectClass* table, BSTR key, BSTR label) {
    const auto own = ImplementationOf<Table>(table);
    // A missing table and a table of another implementation both end up here, and only the error
    // code tells them apart.
    if (!own) Fail("a relationship needs two tables", table ? E_INVALIDARG : E_POINTER);
    const SchemaPtr schema = own->CurrentSchema();
    if (schema->columns[RequireColumn(*schema, Utf8(key), own->Name())].type == FieldType::Geometry) {
        Fail("the shape field " + Quoted(Utf8(key)) + " cannot be a key", E_INVALIDARG);
    }
    return {table, std::u16string(View(key)), std::u16string(View(label))};
}

HRESULT RelationshipClass::Redefine(BSTR name, IObjectClass* first_class, BSTR first_key, IObjectClass* second_class,
                                    BSTR second_key, BSTR first_label, BSTR second_label, RelationshipKind kind) {
    return Reported([&] {
        // The first side waits in a local until the second has passed its check, so that a bad
        // argument on either side leaves the old definition as it was.
        Side first = CheckedSide(first_class, first_key, first_label);
        second_ = CheckedSide(second_class, second_key, second_label);
        first_ = std::move(first);
        name_ = View(name);
        kind_ = kind;
    });
}

HRESULT RelationshipClass::GetFullName(IName** name) {
    const auto named = [](const Side& side) {
        ComPtr<IName> table;
        Check(side.table.As<IDataset>()->GetFullName(table.Put()));
        return JoinName::Side{table, side.key, side.label};
    };
    return HandOut(name, [&] {
        return Make<JoinName>(JoinName::Definition{name_, named(first_), named(second_), kind_});
    });
}

HRESULT RelationshipClass::GetWorkspace(IWorkspace** workspace) {
    return first_.table.As<IDataset>()->GetWorkspace(workspace);
}

HRESULT RelationshipClass::Delete() {
    return Reported([&] { Fail("the relationship " + Quoted(ToUtf8(name_)) + " is not stored anywhere"); });
}

HRESULT RelationshipClassFactory::Create(BSTR name, IObjectClass* first_class, BSTR first_key,
                                         IObjectClass* second_class, BSTR second_key, BSTR first_label,
                                         BSTR second_label, RelationshipKind kind, IRelationshipClass** relationship) {
    return HandOut(relationship, [&] {
        const auto made = Make<RelationshipClass>();
        // Check turns a refused definition into a failure of Create, so an undefined relationship
        // is not handed out.
        Check(made->Redefine(name, first_class, first_key, second_class, second_key, first_label, second_label, kind));
        return made;
    });
}

}  // namespace oxar::suite::data
