#include "platform/lamina/expression_helper.h"

#include "oxar/com/properties.h"
#include "oxar/suite/data_layers.h"

namespace oxar {
namespace {

enum class Fitness { Shape, Value, Text, ContainsName, IsName };

Fitness FitnessOf(IField* field) {
    const FieldType type = Get(field, &IField::GetType);
    if (type != FieldType::String) return type == FieldType::Geometry ? Fitness::Shape : Fitness::Value;
    std::u16string name = Get(field, &IField::GetName).Text();
    for (char16_t& letter : name) {
        if (letter >= u'A' && letter <= u'Z') letter += u'a' - u'A';
    }
    if (name == u"name") return Fitness::IsName;
    return name.find(u"name") != name.npos ? Fitness::ContainsName : Fitness::Text;
}

}  // namespace

HRESULT ExpressionHelper::GetDefaultDisplayField(ITable* table, BSTR* field) {
    OXAR_CLEAR_OUT(field);
    if (!table) return E_INVALIDARG;
    ComPtr<IFields> fields;
    OXAR_RETURN_IF_FAILED(table->GetFields(fields.Put()));

    ComPtr<IField> best;
    const int32_t count = Get(fields, &IFields::GetFieldCount);
    for (int32_t index = 0; index < count; ++index) {
        const auto candidate = Get(fields, &IFields::GetField, index);
        if (FitnessOf(candidate) > (best ? FitnessOf(best) : Fitness::Shape)) best = candidate;
    }
    return CopyOut(Get(best, &IField::GetName), field);
}

HRESULT ExpressionHelper::ValidateDisplayField(ITable* table, BSTR field) {
    int32_t index = -1;
    if (!table || FAILED(table->FindField(field, &index)) || index < 0) return E_INVALIDARG;
    const auto found = Get(Get(table, &ITable::GetFields), &IFields::GetField, index);
    return FitnessOf(found) == Fitness::Shape ? E_INVALIDARG : S_OK;
}

BString ExpressionHelper::GetDisplayField(IUnknown* owner) {
    return Get(As<IDisplayFieldNameAdmin>(owner), &IDisplayFieldNameAdmin::GetDisplayField);
}

}  // namespace oxar
