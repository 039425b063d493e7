/*
 * Compares where clauses in a normalized form, and joins the distinct ones with AND in their
 * original spelling.
 */
#include "tables/where_clause.h"

#include <algorithm>

namespace oxar::carto {
namespace {

String UpperOutsideLiterals(const String& clause) {
    String folded = clause.ToUpper();
    bool in_literal = false;
    for (size_t i = 0; i < clause.size(); ++i) {
        // A doubled quote inside a literal flips the state twice, so the text after it still
        // counts as literal.
        if (clause[i] == u'\'') in_literal = !in_literal;
        if (in_literal) folded[i] = clause[i];
    }
    return folded;
}

}  // namespace

String NormalizeWhereClause(const String& clause) {
    if (clause.size() <= 2) return clause;
    String text = clause.Trimmed();
    if (!text.starts_with(u'(') || !text.ends_with(u')')) return text;
    return String(text.substr(1, text.size() - 2)).Trimmed();
}

bool IsSameWhereClause(const String& a, const String& b) {
    return UpperOutsideLiterals(NormalizeWhereClause(a)) == UpperOutsideLiterals(NormalizeWhereClause(b));
}

String CombineWhereClauses(std::initializer_list<String> clauses) {
    StringArray distinct;
    for (const String& clause : clauses) {
        const auto repeats = [&](const String& earlier) { return IsSameWhereClause(earlier, clause); };
        if (!clause.empty() && std::none_of(distinct.begin(), distinct.end(), repeats)) distinct.push_back(clause);
    }
    if (distinct.size() == 1) return distinct.front();
    String combined;
    // The parentheses keep an OR inside a clause from binding wrongly to the AND. "A = 1", "(a =
    // 1)" and "B = 2" give "( A = 1 ) AND ( B = 2 )"; no clauses give an empty text.
    for (const String& clause : distinct) combined += (combined.empty() ? u"( " : u" AND ( ") + clause + u" )";
    return combined;
}

}  // namespace oxar::carto
