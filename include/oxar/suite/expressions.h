/// Expressions that make a text from the values of a row. They can reach nothing but that row.
///
/// A simple expression joins texts with `&` and reckons with `+ - * /`. Its operands are fields in square brackets,
/// numbers, texts in double quotes (a quote is written twice), and the functions Upper, Trim and Round:
///
///     Upper([name]) & " (" & Round([people] / 1000, 1) & " thousand)"
///
/// An advanced expression is a list of definitions, each of which may use those before it:
///
///     Density = [people] / [area]; FindLabel = [name] & ": " & Round(Density, 0)
///
/// Null reads as the empty text. Arithmetic on null, and division by zero, give null.
#pragma once

#include "oxar/com/unknown.h"

namespace oxar {

struct IRow;

/// An expression that is ready to be evaluated.
struct ICompiledExpression : IUnknown {
    OXAR_INTERFACE_ID("E74344C6-279E-4966-8812-BDF349BE96E5");

    /// `owner` is the layer or table that shows the row. E_INVALIDARG when the row lacks a field.
    virtual HRESULT Evaluate(IRow* row, IUnknown* owner, BSTR* text) = 0;  // 3
};

/// Compiles expressions into objects that answer ICompiledExpression. Asking for the same one again costs nothing.
/// A faulty one gives E_INVALIDARG, with error text that says where.
struct IExpressionParser : IUnknown {
    OXAR_INTERFACE_ID("50041F51-BEFC-44CE-81F9-0C44D5D995A6");

    virtual HRESULT CompileSimple(int32_t reserved, BSTR expression, IUnknown** compiled) = 0;  // 3
    /// `entry` names the definition whose value is wanted.
    virtual HRESULT CompileFunction(BSTR expression, BSTR entry, IUnknown** compiled) = 0;  // 4
};

/// The expression by which rows are shown. A new one is simple and empty. It also answers IPersistStream and IClone.
struct IDisplayExpression : IUnknown {
    OXAR_INTERFACE_ID("A62B9EC2-5C52-4B98-B116-5EA341D4AF6D");

    virtual HRESULT SetExpression(BSTR expression) = 0;         // 3
    virtual HRESULT GetExpression(BSTR* expression) = 0;        // 4
    virtual HRESULT SetSimple(VARIANT_BOOL simple) = 0;         // 5
    virtual HRESULT GetSimple(VARIANT_BOOL* simple) = 0;        // 6
    virtual HRESULT GetParser(IExpressionParser** parser) = 0;  // 7
};

inline constexpr CLSID CLSID_DisplayExpression = ParseGuid("D75C6301-C05A-484C-A7BD-AE82E5E1FC75");

}  // namespace oxar
