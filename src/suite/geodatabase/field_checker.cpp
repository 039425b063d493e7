/*
 * Makes field names fit for a table: legal characters, no reserved words, no duplicates. Validate
 * copies the fields, has the names fixed in two passes, and returns the new fields together with
 * the positions of those renamed.
 */
#include "suite/geodatabase/field_checker.h"

#include <algorithm>

#include "oxar/suite/basics.h"
#include "suite/geodatabase/record.h"

namespace oxar::suite::data {
namespace {

constexpr std::string_view kReservedWords[] = {
    "ADD",    "ALL",     "ALTER",  "AND",      "AS",     "BETWEEN", "BY",     "CASE",  "CAST",  "CHECK",
    "CREATE", "DEFAULT", "DELETE", "DISTINCT", "DROP",   "ELSE",    "EXISTS", "FROM",  "GROUP", "HAVING",
    "IN",     "INDEX",   "INSERT", "INTO",     "IS",     "JOIN",    "LIKE",   "LIMIT", "NOT",   "NULL",
    "ON",     "OR",      "ORDER",  "PRIMARY",  "SELECT", "SET",     "TABLE",  "THEN",  "TO",    "UNION",
    "UNIQUE", "UPDATE",  "USING",  "VALUES",   "WHEN",   "WHERE"};

template <class Names>
bool Holds(const Names& names, std::string_view name) {
    // Reserved words and names already taken are compared by the same rule, SameName.
    return std::any_of(std::begin(names), std::end(names), [&](std::string_view own) { return SameName(own, name); });
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

/// Whatever lies beyond ASCII counts as a letter.
bool IsLetter(char c) {
    // The cast matters where char is signed: there the bytes of a UTF-8 letter such as é are
    // negative and would fail the comparison.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || static_cast<unsigned char>(c) >= 0x80;
}

// "2nd road" becomes "2nd_road" and then "F2nd_road"; an empty name becomes "F", and "ORDER"
// becomes "ORDER_". A legal name comes back unchanged, which is how FixNames recognises one.
std::string LegalName(std::string name) {
    std::replace_if(
        name.begin(), name.end(), [](char c) { return !IsLetter(c) && !IsDigit(c); }, '_');
    if (name.empty() || IsDigit(name.front())) name.insert(name.begin(), 'F');
    if (Holds(kReservedWords, name)) name += '_';
    return name;
}

/// Returns the positions of the fields that it renamed. Names that are fine are settled first, so that a field never
/// loses its name to one that had to be changed.
std::vector<int32_t> FixNames(std::vector<FieldState>& fields) {
    // With the fields "a b" and "a_b", the second is fine and keeps its name. The first would
    // become "a_b" too, so it ends as "a_b_1", and the result is position 0.
    std::vector<std::string> taken;
    std::vector<int32_t> faulty;
    for (size_t i = 0; i < fields.size(); ++i) {
        std::string name = ToUtf8(fields[i].name);
        if (LegalName(name) == name && !Holds(taken, name)) {
            taken.push_back(std::move(name));
        } else {
            faulty.push_back(static_cast<int32_t>(i));
        }
    }
    for (const int32_t i : faulty) {
        // The new name joins the taken ones at once, so that the next faulty field avoids it.
        taken.push_back(UniqueName(LegalName(ToUtf8(fields[i].name)), taken));
        fields[i].name = ToUtf16(taken.back());
    }
    return faulty;
}

}  // namespace

std::string UniqueName(const std::string& wanted, const std::vector<std::string>& taken) {
    std::string name = wanted;
    // The number is added to the wanted name, not to the last attempt: "x", "x_1", "x_2".
    for (int number = 1; Holds(taken, name); ++number) name = wanted + '_' + std::to_string(number);
    return name;
}

HRESULT FieldChecker::Validate(IFields* fields, IVariantList** renamed, IFields** fixed) {
    // The list is optional for the caller, and stays null when no field had to be renamed.
    if (renamed) *renamed = nullptr;
    return HandOut(fixed, [&] {
        std::vector<FieldState> copies = Describe(fields);
        // FixNames writes into these, so they must not share anything with the caller's fields.
        for (FieldState& copy : copies) copy = copy.DeepCopy();
        if (const auto positions = FixNames(copies); renamed && !positions.empty()) {
            ComPtr<IVariantList> list;
            Check(Create(CLSID_VariantList, list));
            // Positions count from zero, in the order of the input fields.
            for (const int32_t position : positions) Check(list->Add(Variant(position)));
            *renamed = list.Detach();
        }
        return MakeFields(copies);
    });
}

}  // namespace oxar::suite::data
