/// A standalone table over a few parcels, with tables to join and relate to it.
#pragma once

#include "map/stand_ins.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/expressions.h"
#include "oxar/suite/field_info.h"
#include "oxar/suite/relationships.h"
#include "support/map_fixture.h"

namespace oxar::test {

using Ids = std::vector<int32_t>;

inline BString Text(const std::string& text) {
    return BString(ToUtf16(text));
}

inline ComPtr<IQueryFilter> Where(const std::string& clause) {
    return MakeQueryFilter(ToUtf16(clause));
}

// Each link gets the same name, and only the two labels, built from the tables' names, tell one
// link from another. Both arguments have to answer IObjectClass as well, since the factory takes
// them through that interface.
inline ComPtr<IRelationshipClass> Relate(IUnknown* first, const std::string& first_key, IUnknown* second,
                                         const std::string& second_key) {
    return Get(Create<IRelationshipClassFactory>(CLSID_RelationshipClassFactory), &IRelationshipClassFactory::Create,
               Text("link"), As<IObjectClass>(first), Text(first_key), As<IObjectClass>(second), Text(second_key),
               Text("from " + NameOf(first)), Text("to " + NameOf(second)), RelationshipKind::OneToMany);
}

// The rows hold the edge cases that tests lean on: "a" and "A" differ only in case, owner 1 has
// two parcels, and owner 9 has no row in MakeOwners, so "c" finds no match in a join on the owner.
inline ComPtr<ITable> MakeParcels(IWorkspace* workspace) {
    return MakeTable(
        workspace, u"parcels",
        {{u"name"}, {u"owner", FieldType::Integer}, {u"area", FieldType::Double}, {u"sold", FieldType::Date}},
        {{"a", 1, 10.5, "2020-01-10"},
         {"A", 2, 20.0, "2021-01-10"},
         {"b", 1, 30.0, "2021-06-10"},
         {"c", 9, 40.0, "2022-01-10"}});
}

// Both town values have a row in MakeTowns, so the tables chain: parcel "a" has owner 1, who is
// Ann, and her town 7 is Oslo.
inline ComPtr<ITable> MakeOwners(IWorkspace* workspace) {
    return MakeTable(workspace, u"owners", {{u"id", FieldType::Integer}, {u"name"}, {u"town", FieldType::Integer}},
                     {{1, "Ann", 7}, {2, "Bo", 8}});
}

inline ComPtr<ITable> MakeTowns(IWorkspace* workspace) {
    return MakeTable(workspace, u"towns", {{u"id", FieldType::Integer}, {u"title"}}, {{7, "Oslo"}, {8, "Bergen"}});
}

/// Short ways to use a standalone table.
class TableTestBase : public testing::Test {
protected:
    template <class Interface>
    ComPtr<Interface> Face() const {
        return table_.As<Interface>();
    }
    /// Calls a getter of any of the table's interfaces.
    template <class Interface, class... Parameters, class... Args>
    auto Ask(HRESULT (Interface::*getter)(Parameters...), Args&&... args) const {
        // The interface is deduced from the member pointer, so a caller names just the getter and
        // Face queries the table for the interface that declares it.
        return Get(Face<Interface>(), getter, std::forward<Args>(args)...);
    }

    ComPtr<ITable> Shown() const { return Ask(&IDisplayTable::GetDisplayTable); }
    HRESULT Join(IRelationshipClass* join, int32_t type = kJoinKeepAllRows) {
        return Face<IDisplayRelationshipClass>()->DisplayRelationshipClass(join, type);
    }
    HRESULT AddRelate(IRelationshipClass* relate) {
        return Face<IRelationshipClassCollectionEdit>()->AddRelate(relate);
    }
    std::vector<ComPtr<IRelationshipClass>> OpenRelates() const {
        std::vector<ComPtr<IRelationshipClass>> relates;
        // The relates come as an enumeration that ends with null, so a table without relates gives
        // an empty vector.
        const auto all = Ask(&IRelationshipClassCollection::GetRelationshipClasses);
        while (const auto relate = NextItem(all)) relates.push_back(relate);
        return relates;
    }
    HRESULT Define(const std::string& clause) { return Face<ITableDefinition>()->SetDefinitionQuery(Text(clause)); }
    HRESULT Select(const std::string& clause, SelectionMethod method = SelectionMethod::New) {
        return Face<ITableSelection>()->SelectRows(Where(clause), method, VARIANT_FALSE);
    }
    Ids Selected() const { return SelectedIds(Ask(&ITableSelection::GetSelectionSet)); }
    ComPtr<IFieldInfo> InfoOf(const std::string& field) const {
        // GetFieldInfo takes a position, so the name is first looked up with FindField.
        return Ask(&ITableFields::GetFieldInfo, Ask(&ITableFields::FindField, Text(field)));
    }
    BString AliasOf(const std::string& field) const { return Get(InfoOf(field), &IFieldInfo::GetAlias); }
    BString DisplayString(int32_t id) const {
        return Ask(&IDisplayString::FindDisplayString, Ask(&ITable::GetRow, id));
    }

    ComPtr<IStandaloneTable> table_ = Create<IStandaloneTable>(CLSID_StandaloneTable);
};

class TableTest : public TableTestBase {
protected:
    // The members below are initialised before this body runs, so the parcels exist by the time
    // the standalone table takes them.
    TableTest() { EXPECT_OK(table_->SetTable(parcels_)); }
    // table_ belongs to the base class and would outlive the tables and the workspace declared
    // here. Resetting it first releases it while they still exist.
    ~TableTest() override { table_.Reset(); }

    HRESULT JoinOwners(int32_t type = kJoinKeepAllRows) { return Join(Relate(parcels_, "owner", owners_, "id"), type); }

    // Has to stay ahead of the tables: members are initialised in the order of their declaration
    // and each table is made in this workspace. Destruction runs the other way, so the workspace
    // goes last.
    ScratchWorkspace workspace_;
    ComPtr<ITable> parcels_ = MakeParcels(workspace_);
    ComPtr<ITable> owners_ = MakeOwners(workspace_);
    ComPtr<ITable> towns_ = MakeTowns(workspace_);
};

}  // namespace oxar::test
