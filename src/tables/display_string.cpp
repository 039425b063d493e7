/// The text by which a row is shown: the display field's value, or that of an expression.

#include "platform/lamina/expression_helper.h"
#include "platform/vitra/multi_word_helper.h"
#include "tables/datasets.h"
#include "tables/standalone_table.h"

namespace oxar::carto {
namespace {

constexpr std::u16string_view kEntryFunction = u"FindLabel";

// Field NAME gives [NAME], and no field gives an empty text instead of []. RenameDisplayField
// compares with this exact text to recognise a default that nobody has edited.
String DefaultExpressionFor(const String& field) {
    return field.empty() ? String() : String::Format(u"[%s]", field);
}

/// What a field of the source table is called once that is joined; `field` itself when it is not there.
String NameAfterJoining(ITable* joined, const String& field) {
    const auto source = Get(As<IJoinedTable>(joined), &IJoinedTable::GetSourceTable);
    if (!Supports<IJoinedTable>(source)) {
        // Field NAME of dataset roads is looked for as roads.NAME, and the qualified form is used
        // only if the joined table really has it.
        const String qualified = String::Format(u"%s.%s", DatasetNameOf(source), field);
        return FieldIndexOf(joined, qualified) >= 0 ? qualified : field;
    }
    const int32_t index = FieldIndexOf(source, field);
    if (index < 0) return field;
    return Get(Get(Get(source, &IClass::GetFields), &IFields::GetField, index), &IField::GetName);
}

// With roads.NAME, what follows the first dot is NAME, which is returned if the base table has
// such a field. Otherwise the name comes back unchanged.
String NameWithoutJoin(ITable* base, const String& field) {
    const size_t dot = field.find(u'.');
    if (dot == String::npos) return field;
    const String bare = field.substr(dot + 1);
    return FieldIndexOf(base, bare) >= 0 ? bare : field;
}

// A simple expression is compiled from its text alone; any other is a script, compiled with
// kEntryFunction as the function to call. Null comes back when the text does not compile, and
// FindDisplayString turns that into E_FAIL.
ComPtr<ICompiledExpression> Compile(IDisplayExpression* expression) {
    const auto parser = Get(expression, &IDisplayExpression::GetParser);
    const BString text = Get(expression, &IDisplayExpression::GetExpression);
    return As<ICompiledExpression>(
        Get(expression, &IDisplayExpression::GetSimple)
            ? Get(parser, &IExpressionParser::CompileSimple, 0, text)
            : Get(parser, &IExpressionParser::CompileFunction, text, BString(kEntryFunction)));
}

}  // namespace

HRESULT StandaloneTable::SetDisplayField(BSTR field) {
    const auto table = GetSearchTable();
    // Without a table there is nothing to check against, so the name is taken as given. With one,
    // any code but S_OK refuses it, success codes such as S_FALSE included.
    if (table && ExpressionHelper::ValidateDisplayField(table, field) != S_OK) return E_FAIL;
    if (!IsExpressionSingleFieldName()) return E_FAIL;
    // Even a client's expression is dropped here; EnsureDisplayExpression makes the next one from
    // the new field.
    display_expression_properties_.Reset();
    return Store(display_field_, field);
}

// Joining and unjoining change what fields are called. BuildJoin calls this after display_table_
// has been switched, since that decides in which direction the name is translated.
void StandaloneTable::FixDisplayField() {
    const auto table = GetSearchTable();
    if (!table || display_field_.empty() || FieldIndexOf(table, display_field_) >= 0) return;
    RenameDisplayField(display_table_ ? NameAfterJoining(table, display_field_)
                                      : NameWithoutJoin(table, display_field_));
}

/// A default expression goes with the name that it was made from. One that a client set or edited stays.
void StandaloneTable::RenameDisplayField(String field) {
    if (field == display_field_) return;
    // The flag alone does not tell, because GetDisplayExpression hands out the object itself and a
    // client may edit it in place. So the text has to equal the default for the old name as well,
    // which is why display_field_ changes last.
    const BString text = Get(display_expression_properties_, &IDisplayExpression::GetExpression);
    if (!expression_set_by_client_ && text.View() == DefaultExpressionFor(display_field_))
        display_expression_properties_.Reset();
    display_field_ = std::move(field);
}

ComPtr<IDisplayExpression> StandaloneTable::EnsureDisplayExpression() {
    // Made on first need and then kept. The result is null only when the object cannot be created.
    if (!display_expression_properties_ && SUCCEEDED(Create(CLSID_DisplayExpression, display_expression_properties_))) {
        display_expression_properties_->SetExpression(BString(DefaultExpressionFor(display_field_)));
        display_expression_properties_->SetSimple(VARIANT_TRUE);
        expression_set_by_client_ = false;
    }
    return display_expression_properties_;
}

HRESULT StandaloneTable::GetDisplayExpression(IDisplayExpression** expression) {
    OXAR_CLEAR_OUT(expression);
    return EnsureDisplayExpression() ? display_expression_properties_.CopyTo(expression) : E_FAIL;
}

HRESULT StandaloneTable::SetDisplayExpression(IDisplayExpression* expression) {
    if (!expression) return E_INVALIDARG;
    // Setting back the object that was handed out does not turn a default into a client's
    // expression.
    if (expression == display_expression_properties_) return S_OK;
    expression_set_by_client_ = true;
    return Store(display_expression_properties_, expression);
}

HRESULT StandaloneTable::FindDisplayString(IRow* row, BSTR* text) {
    OXAR_CLEAR_OUT(text);
    if (!row) return E_POINTER;
    return Guarded([&] {
        const auto compiled = Compile(EnsureDisplayExpression());
        if (!compiled) return E_FAIL;
        BString tagged;
        const HRESULT result = compiled->Evaluate(row, AsUnknown(), tagged.Put());
        std::u16string tagless;
        // An expression may yield formatting tags, which are of no use in plain text.
        MultiWordHelper::GetTaglessText(tagged.View(), tagless);
        OXAR_RETURN_IF_FAILED(CopyOut(tagless, text));
        // The code from Evaluate is returned after the text has been written, so a caller can get
        // a text together with a code other than S_OK.
        return result;
    });
}

}  // namespace oxar::carto
