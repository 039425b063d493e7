/// The names of data sources and relationship classes, as layers and tables keep and save them.
#pragma once

#include <string_view>

#include "oxar/com/com_ptr.h"
#include "oxar/suite/names.h"

namespace oxar {

struct IRelationshipClass;

/// A new name of a table or relationship class; null for anything that is no dataset.
ComPtr<IName> FullNameOf(IUnknown* dataset);

/// The join name that a joined table's name holds, or the name itself when it is a join name; else null.
ComPtr<IJoinName> JoinNameWithin(IUnknown* name);

/// Whether two relationship classes are one object, or have the same definition. Null is the same as nothing.
bool IsRelClassTheSame(IRelationshipClass* a, IRelationshipClass* b);

/// Makes every file or folder path in the name, those of a join's tables included, relative to `base`. There is no
/// way back: a name that is loaded resolves its path against the document's folder.
void ConvertToRelativePath(std::u16string_view base, IName* name);

}  // namespace oxar
