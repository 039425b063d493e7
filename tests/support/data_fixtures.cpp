/*
 * Builds small tables and feature classes from literal rows and turns tables, cursors and
 * selections back into plain values for comparison. Creation runs in a fixed order: the field
 * list, then the table or class, then the rows through an insert cursor. Failed results go through
 * one check that throws, so a test stops at broken data instead of comparing against it.
 * Well-known text is read by a small parser that looks just at brackets and numbers.
 */
#include "support/data_fixtures.h"

#include <algorithm>
#include <atomic>
#include <sstream>
#include <stdexcept>

#include "oxar/suite/geometry_helpers.h"
#include "support/files.h"

namespace oxar::test {
namespace {

// Throws on failure codes only; S_FALSE passes, which the cursor loop in DumpCursor relies on.
void Require(HRESULT result) {
    if (FAILED(result)) throw std::runtime_error("test data: " + ToUtf8(ErrorText()));
}

ComPtr<IFields> FieldsOf(IField* shape, const std::vector<FieldSpec>& specs) {
    ComPtr<IFieldsEdit> fields;
    Require(Create(CLSID_Fields, fields));
    // The id must come first and the shape, if there is one, second: InsertRows writes cell i to
    // column i + 1.
    Require(fields->AddField(MakeField(u"fid", FieldType::ObjectId)));
    if (shape) Require(fields->AddField(shape));
    for (const FieldSpec& column : specs) Require(fields->AddField(MakeField(column.name, column.type)));
    return fields;
}

ComPtr<IGeometry> ShapeIn(const Cell& cell) {
    return cell.value.HasValue() ? ShapeFromWkt(ToUtf8(cell.value.ToText())) : nullptr;
}

void InsertRows(ITable* table, const Rows& rows) {
    ComPtr<ICursor> cursor;
    Require(table->Insert(VARIANT_TRUE, cursor.Put()));
    for (const auto& cells : rows) {
        // A new buffer for each row keeps a short row from inheriting values of the row before it.
        const auto buffer = Get(table, &ITable::CreateRowBuffer);
        const auto feature = buffer.As<IFeatureBuffer>();
        for (int32_t i = 0; i < std::ssize(cells); ++i) {
            // A plain table's buffer has no IFeatureBuffer, so its first cell goes to column 1
            // like any other value. In a feature class, cell 0 is the shape and cell 1 goes to
            // column 2.
            Require(feature && i == 0 ? feature->SetShape(ShapeIn(cells[i])) : buffer->SetValue(i + 1, cells[i].value));
        }
        Require(cursor->InsertRow(buffer, nullptr));
    }
    // Buffered rows may be written only here, so a failure of the flush has to throw as well.
    Require(cursor->Flush());
}

/// The coordinate lists in the innermost brackets.
std::vector<std::vector<WKSPoint>> PartsIn(std::string_view wkt) {
    std::vector<std::vector<WKSPoint>> parts;
    for (size_t open = wkt.find('('); open != wkt.npos; open = wkt.find('(', open + 1)) {
        const size_t close = wkt.find_first_of("()", open + 1);
        // Another opening bracket before a closing one means an outer level. In "POLYGON ((0 0, 9
        // 0, 9 9, 0 0))" the first bracket is skipped and the second gives one part of four
        // points.
        if (close == wkt.npos || wkt[close] == '(') continue;
        std::string numbers(wkt.substr(open + 1, close - open - 1));
        std::replace(numbers.begin(), numbers.end(), ',', ' ');
        std::istringstream in(numbers);
        parts.emplace_back();
        // Commas have become spaces, so the numbers are read in pairs; a last number without a
        // partner is dropped.
        for (WKSPoint point; in >> point.X >> point.Y;) parts.back().push_back(point);
    }
    return parts;
}

}  // namespace

ScratchWorkspace::ScratchWorkspace() {
    // The counter is atomic and shared by the whole process, so each scratch workspace gets its
    // own name, such as "memory:scratch1".
    static std::atomic<int> count = 0;
    path_ = ToUtf16("memory:scratch" + std::to_string(++count));
    Require(CreateWorkspace(path_, workspace_));
}

ScratchWorkspace::ScratchWorkspace(const std::filesystem::path& geopackage) : path_(geopackage.u16string()) {
    Require(CreateWorkspace(path_, workspace_));
}

ScratchWorkspace::~ScratchWorkspace() {
    // The prefix tells the two constructors apart: a GeoPackage path lacks it, so that file is
    // kept.
    if (path_.starts_with(u"memory:")) workspace_.As<IDataset>()->Delete();
}

ComPtr<ITable> MakeTable(IWorkspace* workspace, std::u16string_view name, const std::vector<FieldSpec>& fields,
                         const Rows& rows) {
    ComPtr<ITable> table;
    Require(As<IFeatureWorkspace>(workspace)->CreateTable(BString(name), FieldsOf(nullptr, fields), nullptr, nullptr,
                                                          nullptr, table.Put()));
    InsertRows(table, rows);
    return table;
}

ComPtr<IFeatureClass> MakeFeatureClass(IWorkspace* workspace, std::u16string_view name, int32_t epsg,
                                       const std::vector<FieldSpec>& fields, const Rows& rows) {
    // Finds the first row with a shape, since leading rows may have a null one. A row without
    // cells makes at(0) throw.
    const auto first =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.at(0).value.HasValue(); });
    const GeometryType type =
        first == rows.end() ? GeometryType::Polygon : Get(ShapeIn(first->front()), &IGeometry::GetGeometryType);
    const auto shape = MakeShapeField(u"geom", type, epsg != 0 ? MakeSpatialReference(epsg) : nullptr);
    ComPtr<IFeatureClass> feature_class;
    Require(As<IFeatureWorkspace>(workspace)->CreateFeatureClass(BString(name), FieldsOf(shape, fields), nullptr,
                                                                 nullptr, FeatureType::Simple, BString(u"geom"),
                                                                 nullptr, feature_class.Put()));
    InsertRows(feature_class.As<ITable>(), rows);
    return feature_class;
}

ComPtr<IGeometry> ShapeFromWkt(std::string_view wkt, ISpatialReference* reference) {
    const auto parts = PartsIn(wkt);
    // Text without brackets, such as "POINT EMPTY", yields no parts and takes the coordinates of a
    // null point. MULTIPOINT does not start with POINT, so it passes on to the test below.
    if (wkt.starts_with("POINT")) return MakePoint(parts.empty() ? CoordsOf(nullptr) : parts.at(0).at(0), reference);
    const bool points = wkt.starts_with("MULTIPOINT");
    // Searches the whole text, so it matches MULTILINESTRING too. Whatever is left becomes a
    // polygon, and the rings of a MULTIPOLYGON all become parts of one shape.
    const bool lines = wkt.find("LINESTRING") != wkt.npos;
    auto shape = MakeShape(points ? CLSID_Multipoint : lines ? CLSID_Polyline : CLSID_Polygon, {}, reference);
    for (const auto& part : parts)
        Require(shape.As<IPointCollection>()->AddWKSPart(static_cast<int32_t>(part.size()), part.data()));
    return shape;
}

ComPtr<IFeatureClass> OpenCountries() {
    ComPtr<IFeatureClass> countries;
    Require(OpenFeatureClass(SourceFile("data/countries.gpkg").u16string(), {}, countries));
    return countries;
}

std::string DumpCursor(ICursor* cursor, std::u16string_view fields) {
    Require(cursor ? S_OK : E_POINTER);
    std::vector<int32_t> columns;
    std::istringstream names(ToUtf8(fields));
    // Names are split at commas without trimming, so a space after a comma would count as part of
    // the name.
    for (std::string name; std::getline(names, name, ',');) {
        columns.push_back(Get(cursor, &ICursor::FindField, BString(ToUtf16(name))));
        if (columns.back() < 0) throw std::runtime_error("test data: no field " + name);
    }
    std::string text;
    const char* separator = "";
    // The comma operator checks the result first and then tests the row, which is null at the end.
    // The separator is empty before the first value, becomes "," once a value is written and "; "
    // after each row, which gives "Oslo,700000; Bergen,null".
    for (ComPtr<IRow> row; Require(cursor->NextRow(row.Put())), row; separator = "; ") {
        for (const int32_t column : columns) {
            const Variant value = Get(row, &IRow::GetValue, column);
            text += std::exchange(separator, ",") + (value.HasValue() ? ToUtf8(value.ToText()) : "null");
        }
    }
    return text;
}

std::string DumpTable(ITable* table, std::u16string_view fields, IQueryFilter* filter) {
    ComPtr<ICursor> cursor;
    Require(table ? table->Search(filter, VARIANT_TRUE, cursor.Put()) : E_POINTER);
    return DumpCursor(cursor, fields);
}

std::vector<int32_t> SelectedIds(ISelectionSet* selection) {
    ComPtr<IEnumIds> enumerator;
    Require(selection ? selection->GetIds(enumerator.Put()) : E_POINTER);
    std::vector<int32_t> ids;
    // Stops at the first result other than S_OK and keeps the order in which the ids arrive.
    for (int32_t id = 0; enumerator->Next(&id) == S_OK;) ids.push_back(id);
    return ids;
}

}  // namespace oxar::test
