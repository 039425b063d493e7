/*
 * Turns the text of an expression into steps for the stack machine in one forward pass, by
 * recursive descent. Expression and Operand call each other for nested parts and emit an operation
 * after its operands, so 1 + 2 * 3 becomes 1, 2, 3, Multiply, Add. An expression leaves exactly
 * one more value on the stack than it found, and definitions depend on this for their places. A
 * Compiler serves for one text, because its program is moved out at the end.
 */
#include <algorithm>
#include <charconv>

#include "oxar/com/scope.h"
#include "oxar/com/text.h"
#include "suite/presentation/expression_program.h"

namespace oxar::suite {
namespace {

using Operation = ExpressionProgram::Operation;

struct BinaryOperator {
    char16_t sign;
    int precedence;
    Operation operation;
};

// Lies above the precedence of all binary operators, so a minus sign takes just the operand after
// it: -2 * 3 is (-2) * 3.
constexpr int kUnaryPrecedence = 3;
constexpr BinaryOperator kOperators[] = {
    {u'&', 0, Operation::Join},     {u'+', 1, Operation::Add},    {u'-', 1, Operation::Subtract},
    {u'*', 2, Operation::Multiply}, {u'/', 2, Operation::Divide},
};

struct Function {
    std::u16string_view name;
    int arguments;
    Operation operation;
};

constexpr Function kFunctions[] = {
    {u"Upper", 1, Operation::Upper}, {u"Trim", 1, Operation::Trim}, {u"Round", 2, Operation::Round}};

/// Expressions come from documents, and parsing recurses.
constexpr int kDeepestNesting = 100;

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

class Compiler {
public:
    explicit Compiler(std::u16string_view text) : text_(text) {}

    // A blank text compiles to a single empty constant, because Run needs one value to pop as its
    // result.
    ExpressionProgram Simple() {
        if (AtEnd()) {
            EmitConstant(Variant());
        } else {
            Expression();
        }
        if (!AtEnd()) Fail("an operator is missing");
        return std::move(program_);
    }

    // Reads definitions such as a = 1; b = a + 1, where the last semicolon may be left out. The
    // value of definition number n stays at stack index n, and a copy of the entry's value is
    // pushed last as the result.
    ExpressionProgram Definitions(const String& entry) {
        while (!AtEnd()) {
            const std::u16string_view name = Name();
            Expect(u'=');
            Expression();
            // The name is added after its expression is compiled, so a definition can refer to
            // earlier ones but not to itself, and cycles cannot arise.
            definitions_.push_back(name);
            if (!AtEnd()) Expect(u';');
        }
        EmitDefinition(entry);
        return std::move(program_);
    }

private:
    // Takes operators of at least the given precedence and leaves weaker ones to the caller.
    void Expression(int precedence = 0) {
        const ScopedValue deeper(depth_, depth_ + 1);
        // Parentheses, minus signs, function arguments and right operands all recurse through
        // here, so this one check bounds the depth of the parser.
        if (depth_ > kDeepestNesting) Fail("it is nested too deeply");
        Operand();
        while (const BinaryOperator* binary = AcceptOperator(precedence)) {
            // The right operand accepts only stronger operators, which groups equal ones from the
            // left: 7 - 2 - 1 is (7 - 2) - 1, or 4.
            Expression(binary->precedence + 1);
            Emit(binary->operation);
        }
    }

    void Operand() {
        if (Accept(u'-')) {
            Expression(kUnaryPrecedence);
            Emit(Operation::Negate);
        } else if (Accept(u'(')) {
            Expression();
            Expect(u')');
        } else if (Accept(u'[')) {
            Field();
        } else if (Accept(u'"')) {
            Text();
        } else if (IsDigit(Peek())) {
            // Peek does not skip white space itself; the Accept calls above have already done so.
            Number();
        } else {
            const std::u16string_view name = Name();
            // The bracket decides, so a definition may bear the name of a function. In a simple
            // expression, which has no definitions, a bare name is an error.
            Accept(u'(') ? Call(name) : EmitDefinition(name);
        }
    }

    /// A field's name may hold brackets of its own, as in [area [ha]].
    void Field() {
        const size_t start = position_;
        // For [area [ha]] the count goes 1, 2, 1, 0, and the loop ends just past the last bracket,
        // which the length below leaves out.
        for (int open = 1; open > 0; ++position_) {
            if (position_ == text_.size()) Fail("']' is missing");
            open += (Peek() == u'[') - (Peek() == u']');
        }
        // A field that is mentioned twice gets two entries, and its value is read twice.
        Emit(Operation::Field, program_.fields.size());
        program_.fields.emplace_back(text_.substr(start, position_ - start - 1));
    }

    void Text() {
        std::u16string value;
        for (;;) {
            const size_t quote = text_.find(u'"', position_);
            if (quote == text_.npos) Fail("a closing quote is missing");
            value += text_.substr(position_, quote - position_);
            position_ = quote + 1;
            // A doubled quote stands for one quote within the text: "a""b" gives a"b. At the end
            // of the expression Peek returns a null character, which ends the loop too.
            if (Peek() != u'"') break;
            value += text_[position_++];
        }
        EmitConstant(Variant(value));
    }

    void Number() {
        std::string digits;
        while (IsDigit(Peek()) || Peek() == u'.') digits += static_cast<char>(text_[position_++]);
        double value = 0;
        const char* const end = digits.data() + digits.size();
        const auto parsed = std::from_chars(digits.data(), end, value);
        // With 1.2.3 the conversion stops after 1.2, short of the end, so the whole is refused.
        // Numbers beyond the range of a double fail as well.
        if (parsed.ec != std::errc() || parsed.ptr != end) Fail(digits + " is no number");
        EmitConstant(Variant(value));
    }

    void Call(std::u16string_view name) {
        const auto function = std::find_if(std::begin(kFunctions), std::end(kFunctions),
                                           [&](const Function& known) { return EqualNoCase(known.name, name); });
        if (function == std::end(kFunctions)) Fail("there is no function " + ToUtf8(name));
        // The number of arguments must match exactly: Round expects a comma after its first
        // argument and a closing bracket after its second.
        for (int left = function->arguments; left > 0; --left) {
            Expression();
            Expect(left > 1 ? u',' : u')');
        }
        Emit(function->operation);
    }

    std::u16string_view Name() {
        // AtEnd is called first also to skip white space, so that the name starts at position_.
        if (AtEnd() || !IsLetter(Peek())) Fail("a value or a name is missing");
        const size_t start = position_;
        while (IsLetter(Peek()) || IsDigit(Peek())) ++position_;
        return text_.substr(start, position_ - start);
    }

    void Emit(Operation operation, size_t operand = 0) { program_.steps.push_back({operation, operand}); }

    void EmitConstant(Variant value) {
        Emit(Operation::Constant, program_.constants.size());
        program_.constants.push_back(std::move(value));
    }

    void EmitDefinition(std::u16string_view name) {
        // Searches from the back, so a later definition hides an earlier one of the same name,
        // whatever the case of its letters.
        for (size_t index = definitions_.size(); index-- > 0;) {
            if (EqualNoCase(definitions_[index], name)) return Emit(Operation::Definition, index);
        }
        Fail(ToUtf8(name) + " is not defined");
    }

    char16_t Peek() const { return position_ < text_.size() ? text_[position_] : u'\0'; }

    /// Steps over white space first.
    bool AtEnd() {
        position_ = std::min(text_.find_first_not_of(u" \t\r\n", position_), text_.size());
        return position_ == text_.size();
    }

    bool Accept(char16_t sign) {
        if (AtEnd() || Peek() != sign) return false;
        ++position_;
        return true;
    }

    const BinaryOperator* AcceptOperator(int least_precedence) {
        for (const BinaryOperator& binary : kOperators) {
            if (binary.precedence >= least_precedence && Accept(binary.sign)) return &binary;
        }
        return nullptr;
    }

    void Expect(char16_t sign) {
        if (!Accept(sign)) Fail(std::string("'") + static_cast<char>(sign) + "' is missing");
    }

    [[noreturn]] void Fail(const std::string& reason) const {
        throw ExpressionError("at character " + std::to_string(position_ + 1) + " of the expression, " + reason);
    }

    std::u16string_view text_;
    size_t position_ = 0;
    int depth_ = 0;
    // Views into text_, which must therefore outlive the compiler.
    std::vector<std::u16string_view> definitions_;
    ExpressionProgram program_;
};

}  // namespace

ExpressionProgram ExpressionProgram::Compile(std::u16string_view text, const std::optional<String>& entry) {
    return entry ? Compiler(text).Definitions(*entry) : Compiler(text).Simple();
}

}  // namespace oxar::suite
