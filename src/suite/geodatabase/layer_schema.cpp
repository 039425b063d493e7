/*
 * Translates between OGR layers and this library's schemas, field values and aliases, in both
 * directions. Reading a schema first settles the types of CSV columns, then describes the fields,
 * puts the shape and id columns in front and lays the stored aliases over them. Creating a layer
 * checks the field names before it touches the database, then adds the fields and aliases inside
 * one transaction. Code that scans a layer takes it from the connection and gives it back
 * afterwards. The order and types of the columns set here are what readers of records later count
 * on.
 */
#include "suite/geodatabase/layer_schema.h"

#include <algorithm>

#include "oxar/suite/csv_columns.h"
#include "suite/geodatabase/field_checker.h"
#include "suite/geodatabase/gdal_support.h"
#include "suite/geodatabase/shape_conversion.h"
#include "suite/geometry/reference_access.h"

namespace oxar::suite::data {
namespace {

/// The digits that always fit 32 bits. A whole-number field with another precision is stored in 64.
constexpr int32_t kInt32Digits = 9;

FieldState DescribeField(const OGRFieldDefn& definition) {
    FieldState field{.name = ToUtf16(definition.GetNameRef()),
                     .alias = ToUtf16(definition.GetAlternativeNameRef()),
                     .nullable = definition.IsNullable() != 0};
    switch (definition.GetType()) {
        case OFTInteger:
            // The subtypes of a 32-bit field are Boolean and Int16, and the values of both fit a
            // small integer.
            field.type = definition.GetSubType() == OFSTNone ? FieldType::Integer : FieldType::SmallInteger;
            break;
        case OFTInteger64: field.type = FieldType::Integer; break;
        case OFTReal:
            field.type = definition.GetSubType() == OFSTFloat32 ? FieldType::Single : FieldType::Double;
            // OGR's width counts the digits in all and its precision those after the point, which
            // are called precision and scale here.
            field.precision = definition.GetWidth();
            field.scale = definition.GetPrecision();
            break;
        case OFTDate:
        case OFTDateTime: field.type = FieldType::Date; break;
        // Times, lists and binary fields end up here too. ReadValue fetches them as text in its
        // own default case, so the declared type and the values agree.
        default: field.type = FieldType::String; break;
    }
    return field;
}

/// A layer that does not declare what it holds is judged by its first shape; points beside multipoints make a class of
/// multipoints, which holds both.
GeometryType FindShapeType(Connection& connection, OGRLayer& layer) {
    // A declared type is taken at its word, which spares the scan below.
    GeometryType type = ShapeTypeOf(layer.GetGeomType());
    if (type != GeometryType::None) return type;
    const std::string name = layer.GetName();
    for (const auto& feature : connection.TakeLayer(name)) {
        const OGRGeometry* shape = feature->GetGeometryRef();
        // A feature without a shape counts as None, so it settles nothing and the search goes on
        // to the next.
        const GeometryType found = shape ? ShapeTypeOf(*shape) : GeometryType::None;
        if (type == GeometryType::None) type = found;
        if (type == GeometryType::Point && found == GeometryType::Multipoint) type = found;
        // Points alone cannot end the search, because a multipoint may still follow: point, point,
        // multipoint is read to the third feature and gives Multipoint. A first shape that is a
        // polygon ends it at once, but a layer of nothing but points is read to its end.
        if (type != GeometryType::None && type != GeometryType::Point) break;
    }
    connection.ReturnLayer(name);
    // A layer with no rows, or with no shape of a known type, still needs some type, and gets
    // Polygon.
    return type == GeometryType::None ? GeometryType::Polygon : type;
}

/// Adds up the kinds of the parts of a geometry.
class KindCollector final : public OGRDefaultConstGeometryVisitor {
public:
    using OGRDefaultConstGeometryVisitor::visit;

    // These overrides stop the visitor from going deeper. By default it would walk on into rings
    // and vertices, and a polygon would count as lines and points as well. Collections keep the
    // default, so their parts are visited one by one.
    void visit(const OGRPoint* point) override { Note(point, ShapeKind::Points); }
    void visit(const OGRLineString* line) override { Note(line, ShapeKind::Lines); }
    void visit(const OGRPolygon* polygon) override { Note(polygon, ShapeKind::Areas); }

    // A set of bits, one for each ShapeKind found; 0 means that no part with any content was seen.
    int32_t kinds = 0;

private:
    void Note(const OGRGeometry* part, ShapeKind kind) {
        if (!part->IsEmpty()) kinds |= static_cast<int32_t>(kind);
    }
};

/// GDAL takes a CSV column of codes such as 00501 for numbers, which would lose the zeros. This makes it text again.
void KeepLeadingZeros(Connection& connection, const std::string& table) {
    OGRLayer& layer = connection.TakeLayer(table);
    // The columns still believed to be numbers, by position, with the type to give back to them.
    std::map<int, OGRFieldType> numbers;
    for (int i = 0; i < layer.GetLayerDefn()->GetFieldCount(); ++i) {
        OGRFieldDefn& field = *layer.GetLayerDefn()->GetFieldDefn(i);
        // A subtype such as Boolean shows that the column does not hold plain numbers, so it is
        // left alone.
        if ((field.GetType() != OFTInteger && field.GetType() != OFTInteger64) || field.GetSubType() != OFSTNone)
            continue;
        numbers[i] = field.GetType();
        // The type must change before any feature is read, since a value already parsed as a
        // number has lost its zeros.
        field.SetType(OFTString);
    }
    // The scan stops when no candidate is left, and does not start if there was none to begin
    // with.
    while (const OGRFeatureUniquePtr feature{numbers.empty() ? nullptr : layer.GetNextFeature()}) {
        std::erase_if(numbers, [&](const auto& number) {
            // For a column that holds 12 and then 00501, the first value keeps it a candidate and
            // the second strikes it out, so it stays text. A lone 0 is an ordinary number, hence
            // the test of the length.
            const std::string_view text = feature->GetFieldAsString(number.first);
            return text.size() > 1 && text.front() == '0';
        });
    }
    // No value of the remaining columns began with a spare zero, so they become numbers again.
    for (const auto& [i, type] : numbers) layer.GetLayerDefn()->GetFieldDefn(i)->SetType(type);
    connection.ReturnLayer(table);
}

Aliases ReadAliases(Connection& connection, const std::string& table) {
    Aliases aliases;
    // The table belongs to an optional GeoPackage extension, so its absence is normal and means no
    // aliases.
    if (!connection.HasSqlTable("gpkg_data_columns")) return aliases;
    // The title comes first because WriteAliases stores aliases there. A row with neither title
    // nor name yields an empty text, not a null.
    for (const auto& row : connection.Execute("SELECT column_name, coalesce(title, name, '') FROM gpkg_data_columns "
                                              "WHERE table_name = " +
                                              QuoteText(table))) {
        aliases[row.at(0)] = row.at(1);
    }
    return aliases;
}

void CreateField(OGRLayer& layer, const FieldState& field) {
    const std::string name = ToUtf8(field.name);
    OGRFieldDefn definition(name.c_str(), OgrFieldTypeOf(field.type));
    // Nine digits reach 999,999,999, which is below the 32-bit limit of 2,147,483,647, while ten
    // could pass it. An Integer of precision 5 is thus stored in 32 bits; one of precision 0,
    // which states no limit, or of 10 stays in 64.
    if (field.type == FieldType::SmallInteger ||
        (field.type == FieldType::Integer && field.precision > 0 && field.precision <= kInt32Digits)) {
        definition.SetType(OFTInteger);
    }
    // This has to follow the change of type above, as OGR accepts the Int16 subtype on a 32-bit
    // field and not on a 64-bit one.
    if (field.type == FieldType::SmallInteger) definition.SetSubType(OFSTInt16);
    if (field.type == FieldType::Single) definition.SetSubType(OFSTFloat32);
    // Every stored field takes null: an overlay or a merge has rows that some of its fields say nothing about.
    const GdalMessages messages;
    if (layer.CreateField(&definition) != OGRERR_NONE) {
        Fail(messages.Explain("cannot add the field " + Quoted(name) + " to " + Quoted(layer.GetName())));
    }
}

void RequireDistinctNames(const std::vector<FieldState>& fields, const std::string& table) {
    std::vector<std::string> names;
    for (const FieldState& field : fields) {
        const std::string name = ToUtf8(field.name);
        if (name.empty()) Fail("a field of " + Quoted(table) + " has no name", E_INVALIDARG);
        // UniqueName hands back the name itself when it is free, so a different answer means that
        // an earlier field has taken it.
        if (UniqueName(name, names) != name)
            Fail(Quoted(table) + " cannot have two fields " + Quoted(name), E_INVALIDARG);
        names.push_back(name);
    }
}

std::vector<std::string> NamesOf(const std::vector<FieldState>& fields) {
    std::vector<std::string> names;
    for (const FieldState& field : fields) names.push_back(ToUtf8(field.name));
    return names;
}

std::string DateText(const OGRField& raw, bool with_time) {
    const auto& date = raw.Date;
    std::string text = CPLSPrintf("%04d-%02d-%02d", date.Year, date.Month, date.Day);
    if (!with_time) return text;
    text += CPLSPrintf("T%02d:%02d:", date.Hour, date.Minute);
    // Milliseconds appear when there are some: 5.25 seconds become 05.250, and 5 become 05.
    text += CPLSPrintf(OGR_GET_MS(date.Second) ? "%06.3f" : "%02.0f", static_cast<double>(date.Second));
    // OGR counts a zone's offset in quarters of an hour from 100, and keeps 0 and 1 for local time.
    if (const int quarters = date.TZFlag - 100; date.TZFlag > 1 && quarters != 0) {
        // A flag of 123 is 23 quarters, written +05:45, and 86 is -14 quarters, written -03:30.
        // The sign is written apart from the hours, or an offset of less than an hour west would
        // lose it. UTC itself, at 100, gets no suffix, just like local time.
        text +=
            CPLSPrintf("%c%02d:%02d", quarters < 0 ? '-' : '+', std::abs(quarters) / 4, std::abs(quarters) % 4 * 15);
    }
    return text;
}

/// Whether a CSV file's points come from columns of longitudes and latitudes alone, not from shapes nor from columns
/// that may be other coordinates.
bool HasOnlyLongitudesAndLatitudes(const OGRFeatureDefn& definition) {
    const CPLStringList x(CSLTokenizeString2(kCsvXColumns, ",", 0)), y(CSLTokenizeString2(kCsvYColumns, ",", 0));
    const CPLStringList shapes(CSLTokenizeString2(kCsvShapeColumns, ",", 0));
    const CPLStringList longitudes(CSLTokenizeString2(kCsvLongitudeColumns, ",", 0));
    const CPLStringList latitudes(CSLTokenizeString2(kCsvLatitudeColumns, ",", 0));
    bool longitude = false, latitude = false;
    for (int i = 0; i < definition.GetFieldCount(); ++i) {
        const char* name = definition.GetFieldDefn(i)->GetNameRef();
        const bool is_longitude = longitudes.FindString(name) >= 0, is_latitude = latitudes.FindString(name) >= 0;
        // One doubtful column is enough to refuse, even after a longitude and a latitude were
        // found. A name that is on both the x list and the longitude list is not doubtful.
        // FindString ignores case and gives -1 for a name that is not listed.
        if (shapes.FindString(name) >= 0 || (x.FindString(name) >= 0 && !is_longitude) ||
            (y.FindString(name) >= 0 && !is_latitude)) {
            return false;
        }
        longitude |= is_longitude;
        latitude |= is_latitude;
    }
    // One of the two without the other does not make a position.
    return longitude && latitude;
}

/// GDAL reads the coordinate system of a CSV file from a .prj file beside it.
bool HasProjectionFile(const Connection& connection, OGRLayer& layer) {
    VSIStatBufL status;
    const std::string& path = connection.Path();
    const bool folder = VSIStatL(path.c_str(), &status) == 0 && VSI_ISDIR(status.st_mode);
    // For a folder the file bears the layer's name and lies inside; for a single file roads.csv it
    // is roads.prj next to it. The result is copied into a string because GDAL may hand out a
    // buffer that it uses again.
    const std::string file =
        folder ? CPLFormFilename(path.c_str(), layer.GetName(), "prj") : CPLResetExtension(path.c_str(), "prj");
    return VSIStatL(file.c_str(), &status) == 0;
}

/// GIS takes a CSV file's longitudes and latitudes to be on WGS 84 unless a .prj file says otherwise. One that
/// cannot be read says nothing, but the user meant another system.
ComPtr<ISpatialReference> ReferenceOf(const Connection& connection, OGRLayer& layer) {
    const OGRSpatialReference* stored = layer.GetSpatialRef();
    // The tests run from the cheapest to the one that goes to the disk, and a system that the
    // layer already has rules out the rest.
    if (!stored && connection.IsCsv() && HasOnlyLongitudesAndLatitudes(*layer.GetLayerDefn()) &&
        !HasProjectionFile(connection, layer)) {
        return ReferenceFromText("EPSG:4326");
    }
    // The pointer may still be null here, when the layer has no system and one of the conditions
    // above did not hold.
    return FromOgr(stored);
}

}  // namespace

SchemaPtr ReadSchema(Connection& connection, const std::string& table) {
    const GdalMessages quiet;
    // This must come before the fields are described, because it alters the types in the layer's
    // definition, which DescribeField reads below and ReadValue consults for each value.
    if (connection.IsCsv()) KeepLeadingZeros(connection, table);
    OGRLayer& layer = *connection.FindLayer(table);
    std::vector<FieldState> fields;
    for (int i = 0; i < layer.GetLayerDefn()->GetFieldCount(); ++i) {
        fields.push_back(DescribeField(*layer.GetLayerDefn()->GetFieldDefn(i)));
    }
    // Each call inserts at the very front, so the shape goes in first and the id after it, giving
    // id, shape, attributes. The name is made unique among the fields already there: where an
    // attribute is called FID, it keeps its name and the id column gets another. The default name
    // serves layers that store none.
    const auto prepend = [&](FieldType type, std::string_view stored_name, std::string_view default_name) {
        const std::string name(stored_name.empty() ? default_name : stored_name);
        fields.insert(fields.begin(), {.name = ToUtf16(UniqueName(name, NamesOf(fields))), .type = type});
    };

    auto schema = std::make_shared<Schema>();
    // The declared type decides whether there is a shape column at all and whether it has heights
    // and measures. The kind of shape may still have to be found by a scan.
    if (const OGRwkbGeometryType type = layer.GetGeomType(); type != wkbNone) {
        schema->geometry = Make<GeometryDef>(GeometryDefState{
            FindShapeType(connection, layer), ReferenceOf(connection, layer), wkbHasZ(type), wkbHasM(type)});
        prepend(FieldType::Geometry, layer.GetGeometryColumn(), "Shape");
        // The field just inserted is the first one, and this must be done before the id column
        // pushes it back.
        fields.front().geometry = schema->geometry;
    }
    prepend(FieldType::ObjectId, layer.GetFIDColumn(), "FID");

    const Aliases aliases = ReadAliases(connection, table);
    // Columns and fields are filled in the same order, so a position means the same in both.
    for (FieldState& field : fields) {
        const Column& column = schema->columns.emplace_back(Column{ToUtf8(field.name), field.type});
        // A stored alias replaces the one that OGR gave, even if it is empty.
        if (const auto alias = aliases.find(column.name); alias != aliases.end()) field.alias = ToUtf16(alias->second);
    }
    // The fields are made last, once their aliases are final.
    schema->fields = MakeFields(fields);
    return schema;
}

void CreateLayer(Connection& connection, const std::string& table, const std::vector<FieldState>& fields,
                 std::string_view shape_field) {
    // Checked before anything is created, so that a bad list of fields changes nothing.
    RequireDistinctNames(fields, table);
    const FieldState* id = nullptr;
    const FieldState* shape = nullptr;
    for (const FieldState& field : fields) {
        // The first id field becomes the layer's FID.
        if (field.type == FieldType::ObjectId && !id) id = &field;
        // The first geometry field is taken unless a later one bears the wanted name: of Outline
        // and Shape, with Shape asked for, the second wins. If no name matches, the first stays.
        if (field.type == FieldType::Geometry && (!shape || SameName(ToUtf8(field.name), shape_field))) shape = &field;
    }

    CPLStringList options;
    // Without an id field the layer still needs an FID column, under a name that no field has.
    options.SetNameValue("FID", (id ? ToUtf8(id->name) : UniqueName("fid", NamesOf(fields))).c_str());
    OGRwkbGeometryType type = wkbNone;
    OGRSpatialReference reference;
    const GdalMessages messages;
    if (shape) {
        IGeometryDef* geometry = shape->geometry;
        if (!geometry) Fail("the field " + Quoted(ToUtf8(shape->name)) + " has no geometry definition", E_INVALIDARG);
        options.SetNameValue("GEOMETRY_NAME", ToUtf8(shape->name).c_str());
        type = OgrTypeOf(Get(geometry, &IGeometryDef::GetGeometryType));
        // The height flag is added to the finished base type, so it must come after the line
        // above.
        if (Get(geometry, &IGeometryDef::GetHasHeights)) type = wkbSetZ(type);
        reference = ToOgr(Get(geometry, &IGeometryDef::GetSpatialReference));
    }

    // One transaction: a table that cannot be made whole leaves nothing behind, and the disk is synced once.
    GDALDataset& dataset = connection.TakeDataset();
    connection.Begin();
    ScopeExit undo([&] { connection.Rollback(); });
    const std::string failure = "cannot create " + Quoted(table) + " in " + connection.Label();
    OGRLayer* layer = dataset.CreateLayer(table.c_str(), shape ? &reference : nullptr, type, options.List());
    if (!layer) Fail(messages.Explain(failure));
    // The new layer is the last in the dataset, hence count - 1. Scope objects are destroyed in
    // reverse, so after a failure the dataset drops its layer before the rollback runs.
    ScopeExit forget([&] { dataset.DeleteLayer(dataset.GetLayerCount() - 1); });
    // GDAL complains of a projection that only the newer well-known text can express, but stores it all the same.
    const GdalMessages later_messages;
    for (const FieldState& field : fields) {
        // The FID and the shape column were made along with the layer. A second id field is not
        // skipped but becomes an ordinary 64-bit column, while further geometry fields are left
        // out.
        if (&field != id && field.type != FieldType::Geometry) CreateField(*layer, field);
    }
    // A driver may put off the real work, so it is forced here, where a failure can still undo the
    // whole table and before the aliases are written for it.
    if (layer->SyncToDisk() != OGRERR_NONE || later_messages.Failed()) Fail(later_messages.Explain(failure));
    if (const Aliases aliases = AliasesOf(fields); !aliases.empty()) WriteAliases(connection, table, aliases);
    forget.Dismiss();
    connection.Commit();
}

void AddLayerField(Connection& connection, const std::string& table, const FieldState& field) {
    connection.TakeDataset();
    CreateField(connection.TakeLayer(table), field);
}

Aliases AliasesOf(const std::vector<FieldState>& fields) {
    Aliases aliases;
    for (const FieldState& field : fields) {
        // Fields without an alias are left out, and WriteAliases clears the titles of columns that
        // it is not given.
        if (!field.alias.empty()) aliases[ToUtf8(field.name)] = ToUtf8(field.alias);
    }
    return aliases;
}

// They go into the GeoPackage's schema extension, as titles: unlike its names, these need not be unique. The extension
// is its two tables, each registered, even where the second holds nothing.
void WriteAliases(Connection& connection, const std::string& table, const Aliases& aliases) {
    if (!connection.HasSqlTable("gpkg_data_columns")) {
        connection.Execute(
            "CREATE TABLE gpkg_data_columns (table_name TEXT NOT NULL, column_name TEXT NOT NULL, name TEXT, "
            "title TEXT, description TEXT, mime_type TEXT, constraint_name TEXT, "
            "CONSTRAINT pk_gdc PRIMARY KEY (table_name, column_name), CONSTRAINT gdc_tn UNIQUE (table_name, name))");
    }
    if (!connection.HasSqlTable("gpkg_data_column_constraints")) {
        connection.Execute(
            "CREATE TABLE gpkg_data_column_constraints (constraint_name TEXT NOT NULL, constraint_type TEXT NOT NULL, "
            "value TEXT, min NUMERIC, min_is_inclusive BOOLEAN, max NUMERIC, max_is_inclusive BOOLEAN, "
            "description TEXT, CONSTRAINT gdcc_ntv UNIQUE (constraint_name, constraint_type, value))");
    }
    connection.Execute(
        "CREATE TABLE IF NOT EXISTS gpkg_extensions (table_name TEXT, column_name TEXT, "
        "extension_name TEXT NOT NULL, definition TEXT NOT NULL, scope TEXT NOT NULL, "
        "CONSTRAINT ge_tce UNIQUE (table_name, column_name, extension_name))");
    for (const char* part : {"gpkg_data_columns", "gpkg_data_column_constraints"}) {
        const std::string name = QuoteText(part);
        // The condition makes a repeated call add nothing. The table's UNIQUE constraint would not
        // do that, since column_name is NULL here and SQLite holds two nulls to be different.
        std::string insert = "INSERT INTO gpkg_extensions SELECT " + name;
        insert.append(", NULL, 'gpkg_schema', 'http://www.geopackage.org/spec120/#extension_schema', 'read-write' ")
            .append("WHERE NOT EXISTS (SELECT 1 FROM gpkg_extensions WHERE table_name = ")
            .append(name)
            .append(" AND extension_name = 'gpkg_schema')");
        connection.Execute(insert);
    }
    // Titles are cleared first so that a dropped alias goes away: with titles on A and B and an
    // alias for A alone, B ends up with none. The rows stay, because their other columns may hold
    // data that is not an alias.
    connection.Execute("UPDATE gpkg_data_columns SET title = NULL WHERE table_name = " + QuoteText(table));
    for (const auto& [column, alias] : aliases) {
        // A column may have a row already, which the primary key would refuse to add again. In
        // that case just its title is replaced, and excluded stands for the row that was refused.
        connection.Execute("INSERT INTO gpkg_data_columns (table_name, column_name, title) VALUES (" +
                           QuoteText(table) + ", " + QuoteText(column) + ", " + QuoteText(alias) +
                           ") ON CONFLICT (table_name, column_name) DO UPDATE SET title = excluded.title");
    }
}

// Whole numbers all map to 64 bits here, and CreateField then narrows those that fit in less.
OGRFieldType OgrFieldTypeOf(FieldType type) {
    switch (type) {
        case FieldType::SmallInteger:
        case FieldType::Integer:
        case FieldType::ObjectId: return OFTInteger64;
        case FieldType::Single:
        case FieldType::Double: return OFTReal;
        case FieldType::Date: return OFTDateTime;
        default: return OFTString;
    }
}

Value ReadValue(const OGRFeature& feature, int field) {
    // A field that was never set and one that is explicitly null both come back as an empty value.
    if (!feature.IsFieldSetAndNotNull(field)) return {};
    switch (const OGRFieldType type = feature.GetFieldDefnRef(field)->GetType()) {
        case OFTInteger:
        case OFTInteger64: return int64_t{feature.GetFieldAsInteger64(field)};
        case OFTReal: return feature.GetFieldAsDouble(field);
        case OFTDate:
        // The date is built from the raw parts, so its text has one form whatever the driver. A
        // plain date gets no time.
        case OFTDateTime: return DateText(*feature.GetRawFieldRef(field), type == OFTDateTime);
        default: return feature.GetFieldAsString(field);
    }
}

void WriteValue(OGRFeature& feature, int field, const Value& value) {
    // Null is written first, so a value that holds none of the three types below leaves the field
    // null.
    feature.SetFieldNull(field);
    if (const auto* whole = std::get_if<int64_t>(&value)) {
        // Where int64_t is a long, no overload of SetField would match it exactly and the call
        // would be ambiguous without the cast.
        feature.SetField(field, static_cast<GIntBig>(*whole));
    } else if (const auto* real = std::get_if<double>(&value)) {
        feature.SetField(field, *real);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
        feature.SetField(field, text->c_str());
    }
}

// The result is a set of ShapeKind bits, with 0 for a layer that has no shapes or none with
// content.
int32_t ReadShapeKinds(Connection& connection, const std::string& table) {
    constexpr int32_t kAll = static_cast<int32_t>(ShapeKind::Points) | static_cast<int32_t>(ShapeKind::Lines) |
                             static_cast<int32_t>(ShapeKind::Areas);
    const GdalMessages quiet;
    OGRLayer& layer = *connection.FindLayer(table);
    if (layer.GetGeomType() == wkbNone) return 0;
    // A layer that declares its type needs no scan, and its kind is given even if it has no rows.
    if (const GeometryType type = ShapeTypeOf(layer.GetGeomType()); type != GeometryType::None)
        return static_cast<int32_t>(KindOf(type));
    KindCollector collector;
    for (const auto& feature : connection.TakeLayer(table)) {
        const OGRGeometry* shape = feature->GetGeometryRef();
        if (!shape) continue;
        // Curves are turned into line strings and plain polygons, the forms that the collector
        // notes; an arc left as it is would be walked as points. The linear copy is owned here,
        // while the feature keeps the original.
        const std::unique_ptr<OGRGeometry> linear(shape->hasCurveGeometry() ? shape->getLinearGeometry() : nullptr);
        (linear ? *linear : *shape).accept(&collector);
        // Once all three bits are set, further features cannot change the answer.
        if (collector.kinds == kAll) break;
    }
    connection.ReturnLayer(table);
    return collector.kinds;
}

}  // namespace oxar::suite::data
