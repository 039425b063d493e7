/// Field information: its defaults, and carrying it over a change of join, which renames every field.
#pragma once

#include <vector>

#include "oxar/suite/field_info.h"
#include "oxar/suite/number_formats.h"
#include "platform/kernos/string.h"

namespace oxar {

struct IField;

struct sMiniFieldInfo {
    String name;
    ComPtr<IFieldInfo> info;
};

using FieldInfoList = std::vector<sMiniFieldInfo>;

/// The entries of a set (or null), in its order.
FieldInfoList EntriesOf(IFieldInfoSet* infos);
/// Makes the entries the set's contents. Of two with one name, the later counts.
void ReplaceEntries(IFieldInfoSet* infos, const FieldInfoList& entries);

/// Null for a field that holds no numbers.
ComPtr<INumberFormat> DefaultFormatOfField(IField* field);
/// Whether the information still has the field's own alias and default format.
bool IsDefaultField(IFieldInfo* info, IField* field);

/// A new set like `fresh`, in which the fields that `backup` knows, under whichever qualifier, come first, in their
/// former order and with their former information. `table` is the likeliest qualifier of the owner's own fields.
ComPtr<IFieldInfoSet> ReapplyFieldInfo(IFieldInfoSet* fresh, const FieldInfoList& backup, const String& table,
                                       bool joined);

}  // namespace oxar
