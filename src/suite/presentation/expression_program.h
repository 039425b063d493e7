/// An expression as steps for a stack machine. It has no loops and no calls, so every run ends.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <vector>

#include "platform/kernos/string.h"

namespace oxar::suite {

struct ExpressionError : std::runtime_error {
    using runtime_error::runtime_error;
};

struct ExpressionProgram {
    enum class Operation {
        Constant,
        Field,
        Definition,
        Join,
        Add,
        Subtract,
        Multiply,
        Divide,
        Negate,
        Upper,
        Trim,
        Round
    };
    struct Step {
        Operation operation;
        /// Which constant, field or definition to push. The definitions' values lie at the bottom of the stack.
        size_t operand = 0;
    };

    /// Without an `entry` the text is a simple expression, else a list of definitions. Throws `ExpressionError`.
    static ExpressionProgram Compile(std::u16string_view text, const std::optional<String>& entry);

    /// `values` holds those of `fields`, in order. Throws `ExpressionError`.
    String Run(std::span<const Variant> values) const;

    std::vector<Step> steps;
    std::vector<Variant> constants;
    StringArray fields;
};

}  // namespace oxar::suite
