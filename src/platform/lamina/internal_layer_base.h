/// The state that whatever shows a table has: its join, selection, definition query and display expression.
#pragma once

#include <string_view>
#include <vector>

#include "oxar/suite/data_layers.h"
#include "oxar/suite/expressions.h"
#include "oxar/suite/relationships.h"
#include "platform/kernos/string.h"

namespace oxar {

/// A text for each join. Joins are known by their names, so the list can be loaded while their data is away.
class PreJoinExpressions {
public:
    HRESULT Put(IRelationshipClass* join, BSTR expression);
    HRESULT Remove(IRelationshipClass* join);
    HRESULT Find(IRelationshipClass* join, BSTR* expression) const;

    HRESULT Read(IStream* stream);
    /// With a `relative_base`, the names are written relative to it, as the names of the data are.
    HRESULT Write(IStream* stream, std::u16string_view relative_base = {}) const;

private:
    struct Entry {
        ComPtr<IName> join;
        String expression;
    };

    std::vector<Entry> entries_;
};

/// A base class without an IUnknown of its own. The component exports its copy operations and its table of methods.
class OXAR_EXPORT CInternalLayerBase : public IPrevDefExpressionImpl {
public:
    CInternalLayerBase() = default;
    CInternalLayerBase(const CInternalLayerBase& other);
    CInternalLayerBase& operator=(const CInternalLayerBase& other);
    virtual ~CInternalLayerBase();

    HRESULT SavePrevDefExpression(IRelationshipClass* join, BSTR expression) override {
        return pre_join_def_expressions_.Put(join, expression);
    }
    HRESULT RemovePrevDefExpression(IRelationshipClass* join) override {
        return pre_join_def_expressions_.Remove(join);
    }
    HRESULT GetPrevDefExpression(IRelationshipClass* join, BSTR* expression) override {
        return pre_join_def_expressions_.Find(join, expression);
    }

    /// The selection as a set of the table that the definition query speaks of.
    virtual HRESULT GetDisplaySelectionSet(ISelectionSet** set) = 0;

protected:
    /// Takes the rows that the definition query hides out of the selection; true when there were any.
    bool ValidateSelectionSet();
    /// True as well while there is no display expression, or an empty one.
    bool IsExpressionSingleFieldName() const;

    HRESULT ReadPreJoinDefExpressions(IStream* stream) { return pre_join_def_expressions_.Read(stream); }
    HRESULT WritePreJoinDefExpressions(IStream* stream, std::u16string_view relative_base = {}) const {
        return pre_join_def_expressions_.Write(stream, relative_base);
    }

    void ReplaceSelectionSet(ComPtr<ISelectionSet> set) {
        selection_set_ = std::move(set);
        derived_selection_set_.Reset();
    }

    PreJoinExpressions pre_join_def_expressions_;
    ComPtr<IRelationshipClass> join_relationship_class_;
    /// A set of the base table.
    ComPtr<ISelectionSet> selection_set_;
    /// The same rows as a set of the joined table, kept until the selection or the join changes.
    ComPtr<ISelectionSet> derived_selection_set_;
    /// A selection that restricts the rows to be joined; null for all.
    ComPtr<IUnknown> layer_base_object_;
    String definition_query_;
    ComPtr<IDisplayExpression> display_expression_properties_;
};

/// The base table's set beneath a set of a joined table; any other set itself.
ComPtr<ISelectionSet> SourceSelectionOf(ISelectionSet* set);

}  // namespace oxar
