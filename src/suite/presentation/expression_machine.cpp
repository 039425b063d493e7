/*
 * Runs a compiled program on the field values of one row. Steps push values or replace the topmost
 * ones by a result, and the value left on top at the end is returned as text. Empty values spread
 * through arithmetic but count as empty text when joined. A text that cannot be read as a number,
 * or a joined text that grows too long, throws ExpressionError.
 */
#include <cmath>
#include <functional>

#include "oxar/com/text.h"
#include "suite/presentation/expression_program.h"

namespace oxar::suite {
namespace {

/// Each definition can double a text, so a short expression could otherwise fill the memory.
constexpr size_t kLongestText = 1 << 16;

double NumberOf(const Variant& value) {
    const Variant number = value.ChangedTo(VT_R8);
    // A value that could not be converted is recognised by its type, which is then not VT_R8.
    if (number.vt != VT_R8)
        throw ExpressionError("the expression reckons with the text '" + ToUtf8(value.ToText()) + "'");
    return number.dblVal;
}

double Rounded(double value, double decimals) {
    // With 2 decimals 12.346 becomes 1234.6, then 1235, then 12.35. Negative decimals round before
    // the point: with -2, 1234 becomes 1200. Halves go away from zero.
    const double scale = std::pow(10.0, std::trunc(decimals));
    return std::round(value * scale) / scale;
}

class Stack {
public:
    void Push(Variant value) { values_.push_back(std::move(value)); }
    // Push takes its argument by value, so the copy is made before the vector can grow and move
    // its elements.
    void PushCopyOf(size_t index) { Push(values_[index]); }

    String PopText() {
        const Variant value = Pop();
        return value.HasValue() ? value.ToText() : std::u16string();
    }

    void Join() {
        // The second operand lies on top and must come off first, here as in Reckon.
        const String second = PopText();
        const String joined = PopText() + second;
        if (joined.size() > kLongestText) throw ExpressionError("the expression's text is too long");
        Push(Variant(joined));
    }

    template <class Arithmetic>
    void Reckon(Arithmetic arithmetic) {
        const Variant second = Pop();
        const Variant first = Pop();
        // An empty operand makes the result empty without converting the other, so a text beside
        // it raises no error. NAN marks this case, and the check for finite results below turns
        // it, like a division by zero, into an empty value.
        const double result =
            first.HasValue() && second.HasValue() ? arithmetic(NumberOf(first), NumberOf(second)) : NAN;
        // Adding zero turns a negative zero into a plain one.
        Push(std::isfinite(result) ? Variant(result + 0.0) : Variant());
    }

private:
    // Does not check for an empty stack; the compiler emits operations after their operands, so
    // enough values are there.
    Variant Pop() {
        Variant top = std::move(values_.back());
        values_.pop_back();
        return top;
    }

    std::vector<Variant> values_;
};

}  // namespace

String ExpressionProgram::Run(std::span<const Variant> values) const {
    Stack stack;
    for (const Step& step : steps) {
        switch (step.operation) {
            case Operation::Constant: stack.Push(constants[step.operand]); break;
            // The index is not checked, so the caller must pass one value for each entry of
            // fields.
            case Operation::Field: stack.Push(values[step.operand]); break;
            case Operation::Definition: stack.PushCopyOf(step.operand); break;
            case Operation::Join: stack.Join(); break;
            case Operation::Add: stack.Reckon(std::plus()); break;
            case Operation::Subtract: stack.Reckon(std::minus()); break;
            case Operation::Multiply: stack.Reckon(std::multiplies()); break;
            case Operation::Divide: stack.Reckon(std::divides()); break;
            case Operation::Round: stack.Reckon(Rounded); break;
            case Operation::Negate:
                stack.Push(Variant(-1.0));
                stack.Reckon(std::multiplies());
                break;
            case Operation::Upper: stack.Push(Variant(stack.PopText().ToUpper())); break;
            case Operation::Trim: stack.Push(Variant(stack.PopText().Trimmed())); break;
        }
    }
    return stack.PopText();
}

}  // namespace oxar::suite
