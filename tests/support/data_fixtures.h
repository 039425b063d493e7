/// Small tables and feature classes from literal rows, and their contents as text.
///
///     const ScratchWorkspace workspace;
///     auto towns = MakeFeatureClass(workspace, u"towns", 4326, {{u"name"}, {u"people", FieldType::Integer}},
///                                   {{"POINT (10.7 59.9)", "Oslo", 700000}, {"POINT (5.3 60.4)", "Bergen", nullptr}});
///     EXPECT_EQ(Dump(towns, u"name,people"), "Oslo,700000; Bergen,null");
///
/// The id field is "fid" and counts from 1; the shape field is "geom". A fixture that cannot be made throws.
#pragma once

#include <filesystem>
#include <vector>

#include "oxar/suite/data_helpers.h"
#include "oxar/suite/geometry.h"

namespace oxar::test {

/// An in-memory workspace that is deleted with this object, or a new GeoPackage, which stays.
class ScratchWorkspace {
public:
    ScratchWorkspace();
    explicit ScratchWorkspace(const std::filesystem::path& geopackage);
    ScratchWorkspace(const ScratchWorkspace&) = delete;
    ScratchWorkspace& operator=(const ScratchWorkspace&) = delete;
    ~ScratchWorkspace();

    IWorkspace* Get() const { return workspace_; }
    operator IWorkspace*() const { return workspace_; }
    /// For `OpenTable` and `MakeDatasetName`.
    const std::u16string& Path() const { return path_; }

private:
    std::u16string path_;
    ComPtr<IWorkspace> workspace_;
};

struct FieldSpec {
    std::u16string name;
    FieldType type = FieldType::String;
};

/// A literal value.
struct Cell {
    Cell(std::nullptr_t) : value(Variant::Typed(VT_NULL)) {}
    Cell(int32_t number) : value(number) {}
    Cell(int64_t number) : value(number) {}
    Cell(double number) : value(number) {}
    Cell(const char* text) : value(BString(ToUtf16(text))) {}
    Cell(const std::string& text) : Cell(text.c_str()) {}

    Variant value;
};

using Rows = std::vector<std::vector<Cell>>;

ComPtr<ITable> MakeTable(IWorkspace* workspace, std::u16string_view name, const std::vector<FieldSpec>& fields,
                         const Rows& rows);

/// Each row begins with its shape as well-known text, or null. `epsg` 0 is an unknown system. The class takes the type
/// of its first shape, and holds polygons when there is none.
ComPtr<IFeatureClass> MakeFeatureClass(IWorkspace* workspace, std::u16string_view name, int32_t epsg,
                                       const std::vector<FieldSpec>& fields, const Rows& rows);

/// A point, line string or polygon in two dimensions, or their MULTI forms.
ComPtr<IGeometry> ShapeFromWkt(std::string_view wkt, ISpatialReference* reference = nullptr);

/// The sample data's feature class.
ComPtr<IFeatureClass> OpenCountries();

/// The named fields of the cursor's remaining rows, as "a,b; c,d".
std::string DumpCursor(ICursor* cursor, std::u16string_view fields);

/// The same for a search of a table.
std::string DumpTable(ITable* table, std::u16string_view fields, IQueryFilter* filter);

/// `table` is anything that answers `ITable`.
template <class Pointer>
std::string Dump(const Pointer& table, std::u16string_view fields, IQueryFilter* filter = nullptr) {
    return DumpTable(As<ITable>(table), fields, filter);
}

std::vector<int32_t> SelectedIds(ISelectionSet* selection);

}  // namespace oxar::test
