// The field by which the rows of a layer or table are named.
#pragma once

#include "oxar/com/automation.h"

namespace oxar {

struct ITable;

class ExpressionHelper {
public:
    /// The field called "name", else the first text field with "name" in its name, else the first text field, else
    /// the first field that is no shape.
    static HRESULT GetDefaultDisplayField(ITable* table, BSTR* field);

    /// E_INVALIDARG unless the table has a field of that name that is no shape.
    static HRESULT ValidateDisplayField(ITable* table, BSTR field);

    /// The display field of a feature layer or standalone table; empty for anything else.
    static BString GetDisplayField(IUnknown* owner);
};

}  // namespace oxar
