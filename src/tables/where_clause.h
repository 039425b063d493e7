/// Comparing and combining where clauses, as texts: only the data source parses them.
#pragma once

#include <initializer_list>

#include "platform/kernos/string.h"

namespace oxar::carto {

/// Without outer white space and one outer pair of parentheses.
String NormalizeWhereClause(const String& clause);

/// Case counts only inside single quotes.
bool IsSameWhereClause(const String& a, const String& b);

/// "( A ) AND ( B )", without the clauses that are empty or repeat an earlier one. A single clause stays as it is.
String CombineWhereClauses(std::initializer_list<String> clauses);

}  // namespace oxar::carto
