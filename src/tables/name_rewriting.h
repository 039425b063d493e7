/// Relationships name their tables: by name objects, in the qualifiers of their keys, and in their labels. All of
/// these must change when a table is replaced by another.
#pragma once

#include "oxar/suite/geodatabase.h"
#include "platform/kernos/string.h"

namespace oxar::carto {

/// The replacement of one base table by another.
struct SourceChange {
    /// Null when there was no data source.
    ComPtr<IName> old_name;
    ComPtr<IName> new_name;
    String old_dataset;
    String new_dataset;
    /// That of the new table's workspace, which may have none.
    ComPtr<ISQLSyntax> syntax;
};

enum class LetterCase { Counts, Ignored };

bool IsQualified(const String& key);
/// Whether `dataset` makes up whole parts of the key's qualifier: "roads" does in "gis.roads.id", not in "roads2.id".
bool IsQualifiedBy(const String& key, const String& dataset, LetterCase letter_case);
String BareFieldName(const String& key, ISQLSyntax* syntax);
String QualifiedFieldName(const String& dataset, const String& field, ISQLSyntax* syntax);

/// The key as one of the new dataset, when it was qualified by the old one.
String RequalifyKey(const String& key, const SourceChange& change);
/// Replaces the first occurrence; false when there is none.
bool ReplaceInLabel(String& label, const String& old_text, const String& new_text, LetterCase letter_case);

/// Rewrites the keys and labels of a join name and of the joins within it.
void RequalifyJoinName(IJoinName* name, const SourceChange& change);
/// Replaces the first table name that equals `old_name`, at any depth; false when there is none.
bool ReplaceNameInJoinName(IJoinName* name, IName* old_name, IName* new_name);
/// Whether two names are of one class and save the same bytes.
bool PersistedNamesEqual(IName* a, IName* b);

}  // namespace oxar::carto
