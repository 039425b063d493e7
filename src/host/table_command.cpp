/// oxarmap table: the rows of a table, or of a join, as CSV.
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>

#include "host/commands.h"
#include "host/failure.h"
#include "host/interrupts.h"
#include "host/sources.h"
#include "oxar/carto/standalone_table.h"
#include "oxar/com/text.h"
#include "oxar/suite/data_helpers.h"
#include "oxar/suite/data_layers.h"
#include "oxar/suite/relationships.h"

namespace oxar::host {
namespace {

// What the parser fills in before PrintTable runs; an empty text means that the option was not
// given.
struct TableOptions {
    std::string source;
    std::string where;
    std::string join;
    std::string on;
};

void Join(IStandaloneTable* table, const TableOptions& options) {
    // Splits at the first sign: "ID=CODE" gives "ID" and "CODE", and any further sign stays in the
    // second name.
    const size_t sign = options.on.find('=');
    if (sign == std::string::npos) throw UsageError("--on: '" + options.on + "' is not FIELD=FIELD");
    const std::string own_key = options.on.substr(0, sign);
    const std::string other_key = options.on.substr(sign + 1);

    const auto own = Get(table, &IStandaloneTable::GetTable);
    const auto other = OpenSourceTable(options.join);
    // Both names are checked before the relationship is made, so that a failure can tell which
    // field is wanting.
    RequireField(own, "--on", own_key);
    RequireField(other, "--on", other_key);

    ComPtr<IRelationshipClass> relationship;
    Check(Require<IRelationshipClassFactory>(CLSID_RelationshipClassFactory)
              ->Create(BString(u"join"), own.As<IObjectClass>(), BString(ToUtf16(own_key)), other.As<IObjectClass>(),
                       BString(ToUtf16(other_key)), nullptr, nullptr, RelationshipKind::OneToMany, relationship.Put()),
          "--on");
    // From here on the fields and rows of `table` are those of the join, which is why PrintTable
    // joins before it searches or reads the fields.
    Check(As<IDisplayRelationshipClass>(table)->DisplayRelationshipClass(relationship, kJoinKeepAllRows), "--join");
}

/// Quotes only where it must. An empty text is quoted too, which tells it from null.
void AppendText(std::string& line, std::u16string_view value) {
    const std::string text = ToUtf8(value);
    // Looking for single bytes works in UTF-8, where no part of a longer character equals a comma,
    // quote or line break.
    if (!text.empty() && text.find_first_of(",\"\r\n") == std::string::npos) {
        line += text;
        return;
    }
    line += '"';
    // A quote inside the text is doubled: say "hi" is written as "say ""hi""".
    for (const char letter : text) line.append(letter == '"' ? 2 : 1, letter);
    line += '"';
}

/// The fewest digits that read back as the same number, with an exponent only for the very large and small.
void AppendNumber(std::string& line, double value) {
    const double size = std::abs(value);
    // Zero lies below the lower bound and takes the general format, which writes it as 0. So does
    // NaN, as it fails both comparisons.
    const auto format = size >= 1e-5 && size < 1e16 ? std::chars_format::fixed : std::chars_format::general;
    // Room for the longest result: 17 digits with a sign, a point and either leading zeros or an
    // exponent come to about 24 characters.
    char digits[32];
    line.append(digits, std::to_chars(std::begin(digits), std::end(digits), value, format).ptr);
}

void AppendValue(std::string& line, const Variant& value) {
    // Only doubles need the shortest form; other values go by their own text. A null adds nothing,
    // so its cell is left bare between commas.
    if (value.vt == VT_R8) {
        AppendNumber(line, value.dblVal);
    } else if (value.HasValue()) {
        AppendText(line, value.ToText());
    }
}

/// Every cell has left a comma behind it.
void WriteLine(std::string& line) {
    // Turns "a,b," into "a,b" and a line end, then empties the string for the next row to fill.
    line.back() = '\n';
    std::cout << line;
    line.clear();
}

void PrintTable(const TableOptions& options) {
    const auto table = Require<IStandaloneTable>(CLSID_StandaloneTable);
    if (IsSavedMap(options.source)) {
        // Of a saved map, the rows that its top layer shows.
        const auto layer = OpenSourceLayer(options.source);
        Check(table->SetTable(Get(layer, &IFeatureLayer::GetFeatureClass).As<ITable>()), options.source);
        // The layer's clause becomes the table's own definition, apart from --where, which goes
        // into the search.
        const BString shown = Get(layer.As<ILayerDefinition>(), &ILayerDefinition::GetDefinitionExpression);
        Check(table.As<ITableDefinition>()->SetDefinitionQuery(shown), options.source);
    } else {
        Check(table->SetTable(OpenSourceTable(options.source)), options.source);
    }
    if (!options.join.empty()) Join(table, options);

    // The first row is fetched before anything is printed, since some sources only then notice a bad clause.
    ComPtr<ICursor> cursor;
    ComPtr<IRow> row;
    const std::string subject = options.where.empty() ? options.source : "--where";
    // The cursor recycles its row, so each row has to be written out before the next is fetched.
    Check(table.As<ITable>()->Search(MakeQueryFilter(ToUtf16(options.where)), VARIANT_TRUE, cursor.Put()), subject);
    Check(cursor->NextRow(row.Put()), subject);

    std::string line;
    std::vector<int32_t> columns;
    const auto fields = table.As<ITableFields>();
    for (int32_t index = 0; index < Get(fields, &ITableFields::GetFieldCount); ++index) {
        const auto field = Get(fields, &ITableFields::GetField, index);
        if (Get(field, &IField::GetType) == FieldType::Geometry) continue;
        // Positions are kept as the table counts them: when the shape is field 1 of three, the
        // columns are 0 and 2, and GetValue still reads the right ones.
        columns.push_back(index);
        AppendText(line, Get(field, &IField::GetName).View());
        line += ',';
    }
    WriteLine(line);

    // Ends after the last row, when output fails, as when a pipe is closed, or on an interrupt.
    while (row && std::cout && !WasInterrupted()) {
        for (const int32_t column : columns) {
            AppendValue(line, Get(row, &IRow::GetValue, column));
            line += ',';
        }
        WriteLine(line);
        Check(cursor->NextRow(row.Put()), options.source);
    }
    // Buffered text may fail only when it is flushed, and a failure that ended the loop shows here
    // as well.
    if (!std::cout.flush()) throw Failure("cannot write to standard output");
}

}  // namespace

void AddTableCommand(CLI::App& app) {
    // Shared with the callback, because the parser writes into these texts and runs the callback
    // after this function has returned.
    const auto options = std::make_shared<TableOptions>();
    CLI::App& table = *app.add_subcommand("table", "Print a table, or a join of two, as CSV");
    table.footer(
        "A join keeps every row of SOURCE, and names its fields TABLE.FIELD.\n"
        "Example:\n  oxarmap table data/countries.gpkg --where \"name LIKE 'N%'\"");
    table.callback([options] { PrintTable(*options); });

    table.add_option("SOURCE", options->source, "The table; shapes are left out")->required();
    table.add_option("--where", options->where, "Print only these rows")->type_name("SQL");
    auto* join = table.add_option("--join", options->join, "Add the fields of another table")->type_name("SOURCE");
    auto* on = table.add_option("--on", options->on, "The key of SOURCE, and that of the other table")
                   ->type_name("FIELD=FIELD");
    // Each option needs the other, so PrintTable has only to look at `join` to know that both are
    // there.
    join->needs(on);
    on->needs(join);
}

}  // namespace oxar::host
