#include "platform/lamina/internal_layer_base.h"

#include "oxar/com/scope.h"
#include "oxar/suite/data_helpers.h"
#include "platform/kernos/streams.h"
#include "platform/lamina/data_names.h"

namespace oxar {

HRESULT PreJoinExpressions::Put(IRelationshipClass* join, BSTR expression) {
    OXAR_RETURN_IF_FAILED(Remove(join));
    const auto name = FullNameOf(join);
    if (!name) return E_INVALIDARG;
    return Guarded([&] { return Store(entries_.emplace_back(), Entry{name, View(expression)}); });
}

HRESULT PreJoinExpressions::Remove(IRelationshipClass* join) {
    if (!join) return E_POINTER;
    const auto name = FullNameOf(join);
    return std::erase_if(entries_, [&](const Entry& entry) { return EqualObjects(entry.join, name); }) ? S_OK : S_FALSE;
}

HRESULT PreJoinExpressions::Find(IRelationshipClass* join, BSTR* expression) const {
    OXAR_CLEAR_OUT(expression);
    if (!join) return E_POINTER;
    const auto name = FullNameOf(join);
    for (const Entry& entry : entries_) {
        if (EqualObjects(entry.join, name)) return CopyOut(entry.expression, expression);
    }
    return S_FALSE;
}

HRESULT PreJoinExpressions::Read(IStream* stream) {
    StreamReader in(stream);
    std::vector<Entry> loaded;
    for (int32_t left = in.ReadCount(); left > 0 && in.Ok(); --left) {
        Entry& entry = loaded.emplace_back();
        in.Read(entry.join, entry.expression);
    }
    if (in.Ok()) entries_ = std::move(loaded);
    return in.Result();
}

HRESULT PreJoinExpressions::Write(IStream* stream, std::u16string_view relative_base) const {
    StreamWriter out(stream);
    out.Write(static_cast<int32_t>(entries_.size()));
    for (const Entry& entry : entries_) {
        // A copy is made relative, so the entry keeps its full path.
        ComPtr<IName> written = entry.join;
        if (written && !relative_base.empty()) {
            written = CloneOf(entry.join);
            if (!written) out.Check(E_FAIL);
            ConvertToRelativePath(relative_base, written);
        }
        out.Write(written, entry.expression);
    }
    return out.Result();
}

bool CInternalLayerBase::ValidateSelectionSet() {
    if (definition_query_.empty() || Get(selection_set_, &ISelectionSet::GetCount) == 0) return false;
    const auto shown = Get(this, &CInternalLayerBase::GetDisplaySelectionSet);
    const auto passing = Get(shown, &ISelectionSet::Select, MakeQueryFilter(definition_query_));
    if (!passing || Get(passing, &ISelectionSet::GetCount) == Get(shown, &ISelectionSet::GetCount)) return false;
    ReplaceSelectionSet(SourceSelectionOf(passing));
    return true;
}

bool CInternalLayerBase::IsExpressionSingleFieldName() const {
    if (!display_expression_properties_) return true;
    if (!Get(display_expression_properties_, &IDisplayExpression::GetSimple)) return false;
    const String text = String(Get(display_expression_properties_, &IDisplayExpression::GetExpression)).Trimmed();
    if (text.empty()) return true;
    // A field's name may hold brackets of its own, so the first one must be the last to close.
    int depth = 0;
    for (size_t i = 0; i + 1 < text.size(); ++i) {
        depth += (text[i] == u'[') - (text[i] == u']');
        if (depth == 0) return false;
    }
    return depth == 1 && text.back() == u']';
}

ComPtr<ISelectionSet> SourceSelectionOf(ISelectionSet* set) {
    const auto joined = As<IJoinedSelectionSet>(set);
    return joined ? Get(joined, &IJoinedSelectionSet::GetSourceSelectionSet) : ComPtr<ISelectionSet>(set);
}

}  // namespace oxar
