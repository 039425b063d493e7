// Relationships between tables, and the joined tables made from them.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IObjectClass;
struct IQueryFilter;
struct ISelectionSet;
struct ITable;

/// How many rows of the second class belong to a row of the first.
enum class RelationshipKind : int32_t { OneToOne = 1, OneToMany = 2, ManyToMany = 3 };

/// The side of a relationship on which a class is looked for.
enum class RelationshipRole : int32_t { Any = 1, First = 2, Second = 3 };

/// Relates the rows of two tables whose key fields are equal. It also answers IDataset.
struct IRelationshipClass : IUnknown {
    OXAR_INTERFACE_ID("22B00693-8895-11D2-8A0D-006097AFF44E");

    virtual HRESULT GetFirstKey(BSTR* field) = 0;                     // 3
    virtual HRESULT GetSecondKey(BSTR* field) = 0;                    // 4
    virtual HRESULT GetFirstClass(IObjectClass** object_class) = 0;   // 5
    virtual HRESULT GetSecondClass(IObjectClass** object_class) = 0;  // 6
    virtual HRESULT GetFirstLabel(BSTR* label) = 0;                   // 7
    virtual HRESULT GetSecondLabel(BSTR* label) = 0;                  // 8
    virtual HRESULT GetKind(RelationshipKind* kind) = 0;              // 9
};

/// Defines a relationship class anew, in place. A failure leaves it as it was.
struct IRelationshipClassEdit : IUnknown {
    OXAR_INTERFACE_ID("60A325D2-D9C3-11D3-A154-0000F8775BF9");

    virtual HRESULT Redefine(BSTR name, IObjectClass* first_class, BSTR first_key, IObjectClass* second_class,
                             BSTR second_key, BSTR first_label, BSTR second_label, RelationshipKind kind) = 0;  // 3
};

/// Makes relationship classes that live in memory. An unknown key field gives E_INVALIDARG.
struct IRelationshipClassFactory : IUnknown {
    OXAR_INTERFACE_ID("9AAE7F41-E171-4BBA-9D77-AB6A02309116");

    virtual HRESULT Create(BSTR name, IObjectClass* first_class, BSTR first_key, IObjectClass* second_class,
                           BSTR second_key, BSTR first_label, BSTR second_label, RelationshipKind kind,
                           IRelationshipClass** relationship) = 0;  // 3
};

/// Enumerates relationship classes.
struct IEnumRelationshipClass : IUnknown {
    OXAR_INTERFACE_ID("22B00697-8895-11D2-8A0D-006097AFF44E");

    virtual HRESULT Next(IRelationshipClass** relationship) = 0;  // 3
    virtual HRESULT Reset() = 0;                                  // 4
};

/// The relationship classes that a layer, a standalone table or a map has on offer. An enumerator may be null.
struct IRelationshipClassCollection : IUnknown {
    OXAR_INTERFACE_ID("741D6114-FB6B-11D3-ADF5-00C04FA33A15");

    virtual HRESULT GetRelationshipClasses(IEnumRelationshipClass** relationships) = 0;  // 3
    virtual HRESULT FindRelationshipClasses(IObjectClass* object_class, RelationshipRole role,
                                            IEnumRelationshipClass** relationships) = 0;  // 4
};

/// Makes joined tables.
struct IJoinFactory : IUnknown {
    OXAR_INTERFACE_ID("B3949D86-3078-4F3B-9DC8-651053366119");

    /// The source table is the relationship's first class when `forward`, else its second. `source_filter` and
    /// `source_selection` (an ISelectionSet) restrict its rows and may be null. `destination_fields` lists the
    /// fields to join, or is "*". With `keep_all_rows`, a source row without a match stays and gets nulls.
    virtual HRESULT Join(IRelationshipClass* relationship, VARIANT_BOOL forward, IQueryFilter* source_filter,
                         IUnknown* source_selection, BSTR destination_fields, VARIANT_BOOL reserved,
                         VARIANT_BOOL keep_all_rows, ITable** table) = 0;  // 3
};

/// A read-only table of the source's fields and then the destination's, named TABLE.FIELD. In filters and keys a
/// bare name stands for the first field that bears it. There is a row for every match, under the source row's id.
/// The join of a feature class is a feature class.
struct IJoinedTable : IUnknown {
    OXAR_INTERFACE_ID("E9075692-7072-11D3-A11E-0000F8775BF9");

    virtual HRESULT GetSourceTable(ITable** table) = 0;                           // 3
    virtual HRESULT GetDestinationTable(ITable** table) = 0;                      // 4
    virtual HRESULT GetRelationshipClass(IRelationshipClass** relationship) = 0;  // 5
};

/// Tells which stored table a joined field comes from.
struct IJoinedFieldSource : IUnknown {
    OXAR_INTERFACE_ID("D5A1B5BC-9A9F-4A40-BF34-69800D27EBE3");

    /// Null and S_FALSE for an unknown field.
    virtual HRESULT GetFieldTable(BSTR field, ITable** table) = 0;  // 3
};

/// What a joined table was made with.
struct IJoinedTableSettings : IUnknown {
    OXAR_INTERFACE_ID("4561D304-1DFF-11D3-9F5D-00C04F6BC886");

    /// A copy of the filter on the source's rows; never null.
    virtual HRESULT GetSourceFilter(IQueryFilter** filter) = 0;  // 3
};

/// A selection set of a joined table: a view of a selection set of its innermost source table.
struct IJoinedSelectionSet : IUnknown {
    OXAR_INTERFACE_ID("90D0F0B9-5B96-4FBC-948C-D6C04B57910F");

    virtual HRESULT GetSourceSelectionSet(ISelectionSet** selection) = 0;  // 3
};

/// Makes a selection translator show a source table's selection on a joined table.
struct ISelectionTranslator : IUnknown {
    OXAR_INTERFACE_ID("7FA45F8A-A0A2-4E2C-BF71-2932CB8E0C14");

    virtual HRESULT Initialize(IJoinedTable* table, ISelectionSet* source_selection) = 0;  // 3
};

inline constexpr CLSID CLSID_RelationshipClassFactory = ParseGuid("2FC5C57B-EB92-4A61-BBC5-434E388BF3B9");
inline constexpr CLSID CLSID_JoinFactory = ParseGuid("9B4E4D0C-753A-43BB-83FB-BA16F6652E1C");
inline constexpr CLSID CLSID_SelectionTranslator = ParseGuid("6FC04EAF-F7B8-432F-B87C-C9D9B17E79BF");

}  // namespace oxar
