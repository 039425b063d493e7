/// The list that says which fields a dissolve writes: "Dissolve.Shape,First.NAME,Sum.POP".
#pragma once

#include <vector>

#include "oxar/suite/geodatabase.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

enum class Statistic { Count, Average, Sum, Minimum, Maximum, StdDev, Variance, Dissolve, First, Last };

/// One item of the list.
struct SummaryField {
    Statistic statistic = Statistic::Count;
    /// Without the qualifier of a join.
    String source_name;
    int32_t source_index = -1;
    FieldType source_type = FieldType::String;
    String output_name;
    String alias;
};

struct SummarySchema {
    std::vector<SummaryField> summaries;
    /// The id field and then one field for each summary, fit for the output's workspace.
    ComPtr<IFields> fields;
};

/// E_FAIL for an empty or malformed list.
HRESULT ParseSummaryFields(ITable* input, IDatasetName* output_name, std::u16string_view key_field,
                           std::u16string_view list, SummarySchema& schema);

}  // namespace oxar::carto
