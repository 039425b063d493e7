/// Between OGR's layer definitions and features and our schemas and records.
#pragma once

#include "suite/geodatabase/connection.h"
#include "suite/geodatabase/fields.h"
#include "suite/geodatabase/query.h"

namespace oxar::suite::data {

/// The id, the shape if there is one, then the layer's fields in their order.
SchemaPtr ReadSchema(Connection& connection, const std::string& table);
/// The ShapeKind values, added together, that the table's shapes hold: the declared type's, else what each holds.
int32_t ReadShapeKinds(Connection& connection, const std::string& table);

/// Makes a layer with a shape column when a field is of that type; of several, `shape_field` picks one.
void CreateLayer(Connection& connection, const std::string& table, const std::vector<FieldState>& fields,
                 std::string_view shape_field);
void AddLayerField(Connection& connection, const std::string& table, const FieldState& field);

/// The alias of each field that has one, by the field's name.
using Aliases = std::map<std::string, std::string>;

Aliases AliasesOf(const std::vector<FieldState>& fields);
void WriteAliases(Connection& connection, const std::string& table, const Aliases& aliases);

OGRFieldType OgrFieldTypeOf(FieldType type);
Value ReadValue(const OGRFeature& feature, int field);
void WriteValue(OGRFeature& feature, int field, const Value& value);

}  // namespace oxar::suite::data
