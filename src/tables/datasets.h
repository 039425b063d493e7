/// Small questions to tables and their names. Each takes null.
#pragma once

#include "oxar/com/properties.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/relationships.h"
#include "platform/kernos/string.h"
#include "platform/lamina/data_names.h"

namespace oxar::carto {

/// What a name stands for; null when it cannot be opened, or is of another kind.
template <class Interface>
ComPtr<Interface> OpenAs(IUnknown* name) {
    return As<Interface>(Get(As<IName>(name), &IName::Open));
}

inline String DatasetNameOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetName);
}

inline ComPtr<ISQLSyntax> SqlSyntaxOf(IUnknown* dataset) {
    return Get(As<IDataset>(dataset), &IDataset::GetWorkspace).As<ISQLSyntax>();
}

/// -1 when the table has no such field.
inline int32_t FieldIndexOf(ITable* table, const String& name) {
    int32_t index = -1;
    return table && SUCCEEDED(table->FindField(BString(name), &index)) ? index : -1;
}

/// The stored table that is reached by going from joined table to joined table on one side.
inline ComPtr<ITable> InnermostTable(IUnknown* table,
                                     HRESULT (IJoinedTable::*side)(ITable**) = &IJoinedTable::GetSourceTable) {
    auto inner = As<ITable>(table);
    while (const auto joined = inner.As<IJoinedTable>()) inner = Get(joined, side);
    return inner;
}

}  // namespace oxar::carto
