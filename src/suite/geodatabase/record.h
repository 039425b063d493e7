/// Rows and schemas as plain values.
#pragma once

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "oxar/com/automation.h"
#include "oxar/suite/fields.h"
#include "suite/geometry/shape.h"

namespace oxar::suite::data {

/// Null, a whole number, a real number, or UTF-8 text (which dates are too).
using Value = std::variant<std::monostate, int64_t, double, std::string>;

inline bool IsNull(const Value& value) {
    return std::holds_alternative<std::monostate>(value);
}

Variant ToVariant(const Value& value);
/// Fails for a variant that holds no scalar.
Value ToValue(const VARIANT& variant);
/// The value as a field of that type holds it; null when it cannot be converted.
Value Convert(Value value, FieldType type);

inline constexpr int32_t kNoId = -1;

struct Record {
    int32_t id = kNoId;
    /// One for each column. The shape's column stays null.
    std::vector<Value> values;
    /// Of no type when the row has none, or it was not fetched.
    Shape shape;
};

/// Hands out records, one by one.
class RecordReader {
public:
    virtual ~RecordReader() = default;
    virtual bool Next(Record& record) = 0;
};

struct Column {
    std::string name;
    FieldType type = FieldType::String;
    /// The name without the table's, for a column of a join.
    std::string bare_name = name;
};

inline constexpr int32_t kNoColumn = -1;
inline constexpr int32_t kIdColumn = 0;
/// Where the table has shapes.
inline constexpr int32_t kShapeColumn = 1;

/// The columns of a table at one time. Rows and cursors keep the schema that they were made with.
struct Schema {
    std::vector<Column> columns;
    /// The same columns, as clients see them.
    ComPtr<IFields> fields;
    /// Null when the table has no shapes.
    ComPtr<IGeometryDef> geometry;

    int32_t Count() const { return static_cast<int32_t>(columns.size()); }
    int32_t FirstAttribute() const { return geometry ? kShapeColumn + 1 : kIdColumn + 1; }
    ComPtr<ISpatialReference> Reference() const;

    /// The column of exactly this name, ignoring case.
    int32_t Find(std::string_view name) const;
    /// Also finds a joined column by its bare name, and a plain column by a qualified name.
    int32_t Resolve(std::string_view name) const;
};

using SchemaPtr = std::shared_ptr<const Schema>;

bool SameName(std::string_view a, std::string_view b);
/// What follows the last dot or colon.
std::string_view BareName(std::string_view name);
/// The items of a list with commas, trimmed.
std::vector<std::string> SplitNames(std::string_view list);

}  // namespace oxar::suite::data
