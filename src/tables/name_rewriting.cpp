#include "tables/name_rewriting.h"

#include <optional>
#include <vector>

#include "oxar/suite/basics.h"
#include "tables/datasets.h"

namespace oxar::carto {
namespace {

constexpr std::u16string_view kSeparators = u".:";

/// The methods of one side of a join name.
struct JoinNameSide {
    HRESULT (IJoinName::*get_class)(IName**);
    HRESULT (IJoinName::*set_class)(IName*);
    HRESULT (IJoinName::*get_key)(BSTR*);
    HRESULT (IJoinName::*set_key)(BSTR);
    HRESULT (IJoinName::*get_label)(BSTR*);
    HRESULT (IJoinName::*set_label)(BSTR);
};

constexpr JoinNameSide kSides[] = {
    {&IJoinName::GetFirstClassName, &IJoinName::SetFirstClassName, &IJoinName::GetFirstKey, &IJoinName::SetFirstKey,
     &IJoinName::GetFirstLabel, &IJoinName::SetFirstLabel},
    {&IJoinName::GetSecondClassName, &IJoinName::SetSecondClassName, &IJoinName::GetSecondKey, &IJoinName::SetSecondKey,
     &IJoinName::GetSecondLabel, &IJoinName::SetSecondLabel},
};

/// An empty part is never found.
size_t FindPart(const String& text, const String& part, LetterCase letter_case, size_t from = 0) {
    if (part.empty()) return String::npos;
    return letter_case == LetterCase::Counts ? text.find(part, from) : text.ToUpper().find(part.ToUpper(), from);
}

bool IsSeparator(char16_t letter) {
    return kSeparators.find(letter) != String::npos;
}

std::optional<std::vector<BYTE>> SavedBytes(IPersistStream* name) {
    const auto stream = Create<IMemoryBlobStream>(CLSID_MemoryBlobStream);
    const BYTE* bytes = nullptr;
    uint32_t size = 0;
    if (!name || !stream || FAILED(name->Save(stream, FALSE)) || FAILED(stream->GetBytes(&bytes, &size)))
        return std::nullopt;
    return std::vector(bytes, bytes + size);
}

}  // namespace

bool IsQualified(const String& key) {
    return key.find_first_of(kSeparators) != String::npos;
}

bool IsQualifiedBy(const String& key, const String& dataset, LetterCase letter_case) {
    for (size_t at = 0; (at = FindPart(key, dataset, letter_case, at)) != String::npos; ++at) {
        const size_t end = at + dataset.size();
        if ((at == 0 || IsSeparator(key[at - 1])) && end < key.size() && IsSeparator(key[end])) return true;
    }
    return false;
}

String BareFieldName(const String& key, ISQLSyntax* syntax) {
    BString database, owner, table, field;
    const HRESULT result = syntax->ParseColumnName(BString(key), database.Put(), owner.Put(), table.Put(), field.Put());
    return SUCCEEDED(result) ? String(field) : key;
}

String QualifiedFieldName(const String& dataset, const String& field, ISQLSyntax* syntax) {
    return Get(syntax, &ISQLSyntax::QualifyColumnName, BString(dataset), BString(field));
}

String RequalifyKey(const String& key, const SourceChange& change) {
    if (!change.syntax || !IsQualifiedBy(key, change.old_dataset, LetterCase::Counts)) return key;
    return QualifiedFieldName(change.new_dataset, BareFieldName(key, change.syntax), change.syntax);
}

bool ReplaceInLabel(String& label, const String& old_text, const String& new_text, LetterCase letter_case) {
    const size_t at = FindPart(label, old_text, letter_case);
    if (at == String::npos) return false;
    label.replace(at, old_text.size(), new_text);
    return true;
}

void RequalifyJoinName(IJoinName* name, const SourceChange& change) {
    if (!name || !change.syntax) return;
    for (const JoinNameSide& side : kSides) {
        (name->*side.set_key)(BString(RequalifyKey(Get(name, side.get_key), change)));
        String label = Get(name, side.get_label);
        if (ReplaceInLabel(label, change.old_dataset, change.new_dataset, LetterCase::Counts))
            (name->*side.set_label)(BString(label));
        RequalifyJoinName(JoinNameWithin(Get(name, side.get_class)), change);
    }
}

bool ReplaceNameInJoinName(IJoinName* name, IName* old_name, IName* new_name) {
    if (!name) return false;
    for (const JoinNameSide& side : kSides) {
        const auto table = Get(name, side.get_class);
        if (Supports<IJoinedTableName>(table)) {
            if (ReplaceNameInJoinName(JoinNameWithin(table), old_name, new_name)) return true;
        } else if (PersistedNamesEqual(old_name, table)) {
            return SUCCEEDED((name->*side.set_class)(new_name));
        }
    }
    return false;
}

bool PersistedNamesEqual(IName* a, IName* b) {
    const auto first = As<IPersistStream>(a);
    const auto second = As<IPersistStream>(b);
    if (Get(first, &IPersist::GetClassID) != Get(second, &IPersist::GetClassID)) return false;
    const auto bytes = SavedBytes(first);
    return bytes && bytes == SavedBytes(second);
}

}  // namespace oxar::carto
