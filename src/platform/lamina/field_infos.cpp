#include "platform/lamina/field_infos.h"

#include <algorithm>
#include <optional>

#include "oxar/com/properties.h"
#include "oxar/com/runtime.h"
#include "oxar/suite/fields.h"

namespace oxar {
namespace {

std::optional<int32_t> DefaultDecimals(IField* field) {
    constexpr int32_t kMostDecimals = 6;
    const FieldType type = Get(field, &IField::GetType);
    if (type == FieldType::SmallInteger || type == FieldType::Integer) return 0;
    if (type != FieldType::Single && type != FieldType::Double) return std::nullopt;
    const int32_t precision = Get(field, &IField::GetPrecision);
    const int32_t scale = Get(field, &IField::GetScale);
    return precision == 0 && scale == 0 ? kMostDecimals : std::min({precision, scale, kMostDecimals});
}

/// Whether `qualified` is `name` behind some table's name.
bool Qualifies(std::u16string_view qualified, std::u16string_view name) {
    if (qualified.size() <= name.size()) return false;
    const size_t dot = qualified.size() - name.size() - 1;
    return qualified[dot] == u'.' && EqualNoCase(qualified.substr(dot + 1), name);
}

/// The entry called TABLE.NAME, else the first with any qualifier before `name`, else null.
const sMiniFieldInfo* FindQualified(const FieldInfoList& entries, const String& name, const String& table) {
    const sMiniFieldInfo* first = nullptr;
    for (const sMiniFieldInfo& entry : entries) {
        if (EqualNoCase(entry.name, table + u'.' + name)) return &entry;
        if (!first && Qualifies(entry.name, name)) first = &entry;
    }
    return first;
}

/// The entry of `fresh` for the field that was called `former`; null when the field is gone.
const sMiniFieldInfo* FindSuccessor(const FieldInfoList& fresh, const FieldInfoList& backup,
                                    const sMiniFieldInfo& former, const String& table, bool joined) {
    for (const sMiniFieldInfo& entry : fresh) {
        if (EqualNoCase(entry.name, former.name)) return &entry;
    }
    if (joined) return FindQualified(fresh, former.name, table);
    for (const sMiniFieldInfo& entry : fresh) {
        if (Qualifies(former.name, entry.name) && FindQualified(backup, entry.name, table) == &former) return &entry;
    }
    return nullptr;
}

}  // namespace

FieldInfoList EntriesOf(IFieldInfoSet* infos) {
    FieldInfoList entries;
    const int32_t count = Get(infos, &IFieldInfoSet::GetCount);
    for (int32_t index = 0; index < count; ++index) {
        entries.push_back({Get(infos, &IFieldInfoSet::GetName, index), Get(infos, &IFieldInfoSet::GetInfo, index)});
    }
    return entries;
}

void ReplaceEntries(IFieldInfoSet* infos, const FieldInfoList& entries) {
    if (!infos) return;
    infos->RemoveAll();
    for (const sMiniFieldInfo& entry : entries) {
        const BString name(entry.name);
        infos->Remove(name);
        infos->Add(name, entry.info);
    }
}

ComPtr<INumberFormat> DefaultFormatOfField(IField* field) {
    const auto decimals = DefaultDecimals(field);
    const auto format = decimals ? Create<INumericFormat>(CLSID_NumericFormat) : nullptr;
    if (!format) return nullptr;
    format->SetRounding(NumberRounding::Decimals);
    format->SetAlignment(NumberAlignment::Right);
    format->SetDigits(*decimals);
    return format.As<INumberFormat>();
}

bool IsDefaultField(IFieldInfo* info, IField* field) {
    if (Get(info, &IFieldInfo::GetAlias) != Get(field, &IField::GetAliasName)) return false;
    const auto format = Get(info, &IFieldInfo::GetNumberFormat);
    const auto standard = DefaultFormatOfField(field);
    return standard ? EqualObjects(standard, format) : !format;
}

ComPtr<IFieldInfoSet> ReapplyFieldInfo(IFieldInfoSet* fresh, const FieldInfoList& backup, const String& table,
                                       bool joined) {
    auto merged = Create<IFieldInfoSet>(CLSID_FieldInfoSet);
    if (!merged) return fresh;
    const FieldInfoList entries = EntriesOf(fresh);
    for (const sMiniFieldInfo& former : backup) {
        const sMiniFieldInfo* successor = FindSuccessor(entries, backup, former, table, joined);
        if (!successor || FAILED(merged->Add(BString(successor->name), former.info))) continue;
        // An alias that only repeats the field's name follows the name.
        if (Get(former.info, &IFieldInfo::GetAlias).View() == former.name) {
            former.info->SetAlias(Get(successor->info, &IFieldInfo::GetAlias));
        }
    }
    for (const sMiniFieldInfo& entry : entries) {
        const BString name(entry.name);
        if (!Get(merged, &IFieldInfoSet::Find, name)) merged->Add(name, entry.info);
    }
    return merged;
}

}  // namespace oxar
