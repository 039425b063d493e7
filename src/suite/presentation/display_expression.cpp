/*
 * Compiles display expressions and evaluates them against rows. A DisplayExpression stores the
 * text and hands out its ExpressionParser, which turns a text into a CompiledExpression, and that
 * object reads the needed field values from a row and runs the program on them. Malformed text is
 * reported when it is compiled, a missing field or a text used as a number when a row is
 * evaluated. Both the parser and the compiled expression keep state between calls to spare
 * repeated work.
 */
#include "suite/presentation/display_expression.h"

#include "oxar/com/errors.h"
#include "oxar/suite/geodatabase.h"
#include "platform/kernos/streams.h"
#include "suite/presentation/expression_program.h"

namespace oxar::suite {
namespace {

constexpr int16_t kVersion = 1;

// ExpressionError is caught inside Guarded, so that its message reaches the caller through
// ReportError together with E_INVALIDARG.
template <class Body>
HRESULT ReportingErrors(Body body) {
    return Guarded([&] {
        try {
            return body();
        } catch (const ExpressionError& error) {
            return ReportError(E_INVALIDARG, error.what());
        }
    });
}

/// Ignores qualifiers where it must, so that an expression outlives the making and dropping of a join.
int32_t ColumnOf(IFields* fields, const String& name) {
    // The HRESULT of the search is not looked at: a column that is still negative afterwards means
    // that the field was not found.
    int32_t column = -1;
    if (const auto qualified = As<IQualifiedFields>(fields)) {
        qualified->FindFieldIgnoringQualifier(BString(name), nullptr, &column);
    } else {
        fields->FindField(BString(name), &column);
    }
    if (column < 0) throw ExpressionError("the row has no field '" + ToUtf8(name) + "'");
    return column;
}

class CompiledExpression final : public Implements<Unknown, ICompiledExpression> {
public:
    OXAR_CLASS_NAME(CompiledExpression);
    explicit CompiledExpression(ExpressionProgram program) : program_(std::move(program)) {}

    HRESULT Evaluate(IRow* row, IUnknown*, BSTR* text) override {
        OXAR_CLEAR_OUT(text);
        const auto fields = Get(row, &IRow::GetFields);
        if (!fields) return E_POINTER;
        return ReportingErrors([&] {
            // Looking up columns by name is repeated only when a row brings another fields object
            // than the row before.
            if (fields != fields_) FindColumns(fields);
            // The values must follow the order of the program's fields, because its steps refer to
            // them by index.
            std::vector<Variant> values;
            for (const int32_t column : columns_)
                OXAR_RETURN_IF_FAILED(row->GetValue(column, values.emplace_back().Put()));
            return CopyOut(program_.Run(values), text);
        });
    }

private:
    void FindColumns(IFields* fields) {
        // The list is completed before the members change, so a missing field, which throws,
        // leaves the old columns_ and fields_ matching.
        std::vector<int32_t> columns;
        for (const String& name : program_.fields) columns.push_back(ColumnOf(fields, name));
        columns_ = std::move(columns);
        fields_ = fields;
    }

    ExpressionProgram program_;
    /// Where the program's fields lie among `fields_`, which all rows of a table share.
    std::vector<int32_t> columns_;
    // Holding a reference also keeps the address from being reused by another object, which the
    // comparison in Evaluate would take for the same fields.
    ComPtr<IFields> fields_;
};

/// Its clients ask for the same expression row after row, so it remembers the last one.
class ExpressionParser final : public Implements<Unknown, IExpressionParser> {
public:
    OXAR_CLASS_NAME(ExpressionParser);

    HRESULT CompileSimple(int32_t, BSTR expression, IUnknown** compiled) override {
        return Compile(View(expression), std::nullopt, compiled);
    }
    HRESULT CompileFunction(BSTR expression, BSTR entry, IUnknown** compiled) override {
        return Compile(View(expression), String(View(entry)), compiled);
    }

private:
    HRESULT Compile(std::u16string_view text, const std::optional<String>& entry, IUnknown** compiled) {
        OXAR_CLEAR_OUT(compiled);
        return ReportingErrors([&] {
            // The same text with another entry is another program, and no entry at all differs
            // from an empty one. Compile throws before anything is assigned, so a faulty text
            // leaves the last good program in place.
            if (!compiled_ || text != text_ || entry != entry_) {
                compiled_ = Make<CompiledExpression>(ExpressionProgram::Compile(text, entry));
                text_ = text;
                entry_ = entry;
            }
            return compiled_.CopyTo(compiled);
        });
    }

    std::u16string text_;
    std::optional<String> entry_;
    ComPtr<ICompiledExpression> compiled_;
};

}  // namespace

DisplayExpression::DisplayExpression(IUnknown* outer) : Implements(outer), parser_(Make<ExpressionParser>()) {}

HRESULT DisplayExpression::Load(IStream* stream) {
    // The fields must be read in the order in which Save writes them.
    StreamReader in(stream);
    in.ReadVersion(kVersion);
    return in.Read(expression_, simple_).Result();
}

HRESULT DisplayExpression::Save(IStream* stream, BOOL clear_dirty) {
    return StreamWriter(stream, clear_dirty).Write(kVersion, expression_, simple_).Result();
}

}  // namespace oxar::suite
