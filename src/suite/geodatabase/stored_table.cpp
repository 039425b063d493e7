/*
 * Serves one layer of a workspace's dataset as a table: reads, counts and extents on one side, row
 * and schema changes on the other. Writer hands out the table itself as a RecordWriter. Row
 * changes pass through BeginChange, which opens a transaction, discards cached results and marks
 * the table unsynced, and Flush later syncs and commits. Schema changes that add or delete a field
 * flush pending rows first, then reload the schema, and only afterwards tell listeners and the
 * workspace.
 */
#include "suite/geodatabase/stored_table.h"

#include <cmath>
#include <limits>
#include <optional>

#include "oxar/suite/geometry_helpers.h"
#include "suite/geodatabase/layer_reader.h"
#include "suite/geodatabase/names.h"
#include "suite/geodatabase/selection_set.h"
#include "suite/geodatabase/shape_conversion.h"
#include "suite/geometry/geometry_access.h"
#include "suite/geometry/projector.h"

namespace oxar::suite::data {
namespace {

// The default visitor descends through parts, lines and rings to their points, so overriding the
// visit of a point reaches every vertex.
class HeightSetter final : public OGRDefaultGeometryVisitor {
public:
    explicit HeightSetter(double height) : height_(height) {}

    using OGRDefaultGeometryVisitor::visit;
    void visit(OGRPoint* point) override { point->setZ(height_); }

private:
    double height_;
};

/// Some drivers answer without an error, but with what their memory happened to hold (the map exports that give no
/// bounds): numbers out of order, or so small that no coordinates are.
bool IsRealExtent(const WKSEnvelope& box) {
    // The limit is the smallest normal double, about 2.2e-308. A bound of 1e-310 is therefore
    // refused, while an exact 0 is a valid coordinate.
    const auto real = [](double bound) {
        return std::isfinite(bound) && (bound == 0 || std::abs(bound) >= std::numeric_limits<double>::min());
    };
    return real(box.XMin) && real(box.YMin) && real(box.XMax) && real(box.YMax) && !box.IsEmpty();
}

}  // namespace

// The row ids are looked up with name_, not with the parameter, which has been moved from by then.
// This relies on name_ being declared before ids_.
StoredTable::StoredTable(Workspace& workspace, std::string name)
    : workspace_(&workspace), name_(std::move(name)), ids_(RowIds::Of(workspace.Path(), name_)) {
    AddConnectionPoint(IObjectClassSchemaEvents::kIid);
    LoadSchema();
}

Connection& StoredTable::Store() const {
    if (deleted_) Fail(Quoted(name_) + " has been deleted");
    return workspace_->Store();
}

// The schema must be read first, since both other steps use it. The aliases are kept as they were
// loaded, so that SaveAliases can tell whether someone has changed them since.
void StoredTable::LoadSchema() {
    schema_ = ReadSchema(Store(), name_);
    stored_aliases_ = AliasesOf(Describe(schema_->fields));
    rtree_ = FindRtree();
}

std::string StoredTable::FindRtree() const {
    if (!schema_->geometry) return {};
    OGRLayer& layer = *Store().FindLayer(name_);
    // GeoPackage's naming of its spatial index tables: the table "roads" with the geometry column
    // "geom" has "rtree_roads_geom". An empty result means that there is no such index, or no id
    // column to join it by.
    const std::string rtree = "rtree_" + name_ + '_' + layer.GetGeometryColumn();
    return *layer.GetFIDColumn() && Store().HasSqlTable(rtree) ? rtree : std::string();
}

std::unique_ptr<RecordReader> StoredTable::Read(Query query) {
    // The query is moved only after the cache has declined it, so the reader still gets it whole.
    if (auto cached = workspace_->Cache().Read(name_, query)) return cached;
    return std::make_unique<LayerReader>(Store(), name_, schema_, std::move(query), rtree_, *ids_);
}

int64_t StoredTable::Count(Query query) {
    // The layer's own count knows nothing of the query, so it serves only when nothing restricts
    // the rows.
    if (query.IsRestricted()) return Table::Count(std::move(query));
    const GdalMessages messages;
    const int64_t count = Store().TakeLayer(name_).GetFeatureCount();
    if (count < 0) Fail(messages.Explain("cannot count the rows of " + Quoted(name_)));
    return count;
}

ComPtr<ISelectionSet> StoredTable::MakeSelection(Ids ids) {
    return Make<SelectionSet>(*this, std::move(ids));
}

HRESULT StoredTable::GetExtent(IEnvelope** extent) {
    return HandOut(extent, [&] {
        // Kept until NoteChange clears it, as the fallback below has to read every shape.
        if (!extent_) {
            const GdalMessages quiet;
            OGREnvelope box;
            const bool known = Store().TakeLayer(name_).GetExtent(&box) == OGRERR_NONE && box.IsInit();
            extent_ = WKSEnvelope{box.MinX, box.MinY, box.MaxX, box.MaxY};
            if (!known || !IsRealExtent(*extent_)) extent_ = ExtentOfShapes();
        }
        return MakeEnvelope(*extent_, schema_->Reference());
    });
}

WKSEnvelope StoredTable::ExtentOfShapes() {
    if (!schema_->geometry) return WKSEnvelope::Empty();
    Query query;
    // Only the shape column is switched back on, which spares reading the attributes. A table
    // without rows leaves the extent empty.
    query.FetchIdsOnly(*schema_);
    query.columns[kShapeColumn] = true;
    WKSEnvelope extent = WKSEnvelope::Empty();
    const auto reader = Read(std::move(query));
    for (Record record; reader->Next(record);) extent.Union(record.shape.Bounds());
    return extent;
}

HRESULT StoredTable::GetShapeKinds(int32_t* kinds) {
    if (!kinds) return E_POINTER;
    return Reported([&] {
        if (!shape_kinds_) shape_kinds_ = ReadShapeKinds(Store(), name_);
        *kinds = *shape_kinds_;
    });
}

HRESULT StoredTable::GetFullName(IName** name) {
    return HandOut(name,
                   [&] { return MakeDatasetName(Type(), Make<WorkspaceName>(workspace_->Path()), ToUtf16(name_)); });
}

// Rows

RecordWriter& StoredTable::Writer() {
    Store().PrepareToWrite();
    return *this;
}

// All that was derived from the old rows goes together: the extent, the shape kinds and the
// workspace's cached records. Any path that changes rows or fields must come through here, or
// reads would go on giving old results.
void StoredTable::NoteChange() {
    ++revision_;
    extent_.reset();
    shape_kinds_.reset();
    workspace_->Cache().Drop(name_);
}

// Nothing is committed here; that is left to Flush. The table is marked as changed before the
// write is tried, so a write that fails still leaves it marked.
OGRLayer& StoredTable::BeginChange() {
    Store().Begin();
    NoteChange();
    unsynced_ = true;
    return Store().TakeLayer(name_);
}

void StoredTable::RequireWritten(OGRErr result, const GdalMessages& messages) const {
    if (result != OGRERR_NONE) Fail(messages.Explain("cannot write to " + Quoted(name_) + " in " + Store().Label()));
}

std::unique_ptr<OGRGeometry> StoredTable::ShapeToStore(IGeometry* shape, OGRwkbGeometryType layer_type) const {
    const Shape& original = ShapeOf(shape);
    const Projector to_store(Get(shape, &IGeometry::GetSpatialReference), schema_->Reference());
    // The route must be checked before any vertex is projected, so that a shape is not stored with
    // wrong coordinates.
    Check(to_store.CheckRoute());
    // A shape in the store's own system needs no copy.
    std::optional<Shape> projected;
    if (!to_store.IsIdentity()) to_store.Project(projected.emplace(original));
    std::unique_ptr<OGRGeometry> geometry = ToOgr(projected ? *projected : original);
    // An empty shape is stored as no geometry at all.
    if (!geometry) return nullptr;
    // ToOgr makes multi-part lines and polygons, while the layer may hold single ones: a
    // multipolygon of one part becomes a polygon here. forceTo takes ownership of its argument,
    // hence the release. Heights are left out of the target type and added below.
    geometry.reset(OGRGeometryFactory::forceTo(geometry.release(), wkbFlatten(layer_type)));
    if (wkbHasZ(layer_type)) {
        // A Shape holds only X and Y, so each vertex gets the one constant height that the
        // geometry reports.
        HeightSetter heights(Get(As<IVertexHeights>(shape), &IVertexHeights::GetConstantHeight));
        geometry->set3D(TRUE);
        geometry->accept(&heights);
    }
    return geometry;
}

void StoredTable::Transfer(IRow* row, const Query& query, OGRFeature& feature) const {
    if (schema_->geometry && query.Fetches(kShapeColumn)) {
        const auto shape = Get(As<IFeature>(row), &IFeature::GetShape);
        feature.SetGeometryDirectly(ShapeToStore(shape, feature.GetDefnRef()->GetGeomType()).release());
    }
    // A row of another table, or from before a change of schema, is matched by name.
    const auto fields = Get(row, &IRow::GetFields);
    // The same fields object means the same column order, which saves a lookup by name for each
    // column of each row.
    const bool same_fields = fields == schema_->fields;
    const int32_t first = schema_->FirstAttribute();
    for (int32_t column = first; column < schema_->Count(); ++column) {
        const int32_t index =
            same_fields ? column : Get(fields, &IFields::FindField, ToBString(schema_->columns[column].name));
        // A column that the row lacks or the query leaves out is not touched, so an updated
        // feature keeps its stored value there.
        if (index == kNoColumn || !query.Fetches(index)) continue;
        Variant value;
        Check(row->GetValue(index, value.Put()));
        // OGR numbers attributes from 0, without the id and geometry columns. If the first
        // attribute is column 2, column 3 is OGR's field 1.
        WriteValue(feature, column - first, ToValue(value));
    }
}

int32_t StoredTable::InsertRecord(IRow* row) {
    const GdalMessages messages;
    OGRLayer& layer = BeginChange();
    OGRFeature feature(layer.GetLayerDefn());
    Transfer(row, {}, feature);
    RequireWritten(layer.CreateFeature(&feature), messages);
    // The feature has its id only once CreateFeature has succeeded.
    return ids_->RowOf(feature.GetFID());
}

void StoredTable::UpdateRecord(int32_t id, IRow* row, const Query& query) {
    const GdalMessages messages;
    OGRLayer& layer = BeginChange();
    // SetFeature writes the whole feature back, so the stored one is read first and only the
    // query's columns are replaced in it.
    const OGRFeatureUniquePtr feature(layer.GetFeature(ids_->FeatureOf(id)));
    if (!feature) Fail(Quoted(name_) + " has no row " + std::to_string(id), E_INVALIDARG);
    Transfer(row, query, *feature);
    RequireWritten(layer.SetFeature(feature.get()), messages);
}

void StoredTable::DeleteRecord(int32_t id) {
    const GdalMessages messages;
    RequireWritten(BeginChange().DeleteFeature(ids_->FeatureOf(id)), messages);
}

void StoredTable::Flush() {
    const GdalMessages messages;
    // Comes first, because saving aliases sets unsynced_ and so makes the block below commit them
    // as well.
    SaveAliases();
    if (std::exchange(unsynced_, false)) {
        Store().Begin();
        const OGRErr result = Store().TakeLayer(name_).SyncToDisk();
        Store().Commit();
        // Checked after the commit, so that a failed sync does not skip it.
        RequireWritten(result, messages);
    }
}

// Schema

void StoredTable::SaveAliases() {
    // Aliases are edited on the field objects themselves, without notice to the table, so changes
    // are found by comparison.
    Aliases aliases = AliasesOf(Describe(schema_->fields));
    if (aliases == stored_aliases_) return;
    Store().Begin();
    unsynced_ = true;
    WriteAliases(Store(), name_, aliases);
    stored_aliases_ = std::move(aliases);
}

HRESULT StoredTable::AddField(IField* field) {
    return Reported([&] {
        const FieldState added = Describe(field);
        const std::string name = ToUtf8(added.name);
        if (schema_->Find(name) != kNoColumn)
            Fail(Quoted(name_) + " already has a field " + Quoted(name), E_INVALIDARG);
        if (name.empty() || added.type == FieldType::Geometry || added.type == FieldType::ObjectId) {
            Fail("only a named attribute field can be added to " + Quoted(name_), E_INVALIDARG);
        }
        // Rows and aliases still pending are written under the old schema, before LoadSchema
        // replaces it.
        Writer().Flush();
        AddLayerField(Store(), name_, added);
        LoadSchema();
        // The new field is the last one after the reload. Its alias now differs from those just
        // loaded, unless it was the same already, so the Flush that follows stores it.
        Check(Get(schema_->fields, &IFields::GetField, schema_->Count() - 1)
                  .As<IFieldEdit>()
                  ->SetAliasName(BString(added.alias)));
        Flush();
        NoteChange();
        FireEvent(this, &IObjectClassSchemaEvents::OnFieldAdded, BString(added.name));
        workspace_->OnChanged(*this);
    });
}

HRESULT StoredTable::DeleteField(IField* field) {
    return Reported([&] {
        const int32_t column = RequireColumn(*schema_, ToUtf8(Describe(field).name), name_);
        // A copy, since LoadSchema replaces the schema that holds this column, and the event needs
        // the name afterwards.
        const std::string name = schema_->columns[column].name;
        if (column < schema_->FirstAttribute()) Fail("the field " + Quoted(name) + " cannot be deleted", E_INVALIDARG);
        Writer().Flush();
        Store().TakeDataset();
        const GdalMessages messages;
        RequireWritten(Store().TakeLayer(name_).DeleteField(column - schema_->FirstAttribute()), messages);
        LoadSchema();
        NoteChange();
        FireEvent(this, &IObjectClassSchemaEvents::OnFieldDeleted, ToBString(name));
        workspace_->OnChanged(*this);
    });
}

HRESULT StoredTable::AddIndex(IIndex* index) {
    return Reported([&] {
        std::string columns;
        bool spatial = false;
        for (const FieldState& field : Describe(Get(index, &IIndex::GetFields))) {
            const Column& column = schema_->columns[RequireColumn(*schema_, ToUtf8(field.name), name_)];
            spatial |= column.type == FieldType::Geometry;
            columns += (columns.empty() ? "" : ", ") + QuoteIdentifier(column.name);
        }
        // An index that includes the geometry column is a spatial one, and a table needs just one
        // of those, so asking again succeeds without doing anything.
        if (spatial && !rtree_.empty()) return;
        Store().TakeDataset();
        if (spatial) {
            Store().Execute("SELECT CreateSpatialIndex(" + QuoteText(name_) + ", " +
                            QuoteText(schema_->columns[kShapeColumn].name) + ')');
            // Looked up again so that the next Read can pass the new index to its reader.
            rtree_ = FindRtree();
        } else {
            // SQLite index names are shared by the whole database, so the table's name in front
            // lets two tables each have an index called "name".
            const std::string index_name = name_ + '_' + Utf8(Get(index, &IIndex::GetName));
            Store().Execute("CREATE INDEX " + QuoteIdentifier(index_name) + " ON " + QuoteIdentifier(name_) + " (" +
                            columns + ')');
        }
    });
}

HRESULT StoredTable::Delete() {
    return Reported([&] {
        GDALDataset& dataset = Store().TakeDataset();
        // DeleteLayer wants a position, not a name. If no layer matches, the position ends up
        // equal to the count, which GDAL refuses, and the failure is reported.
        int position = 0;
        while (position < dataset.GetLayerCount() && name_ != dataset.GetLayer(position)->GetName()) ++position;
        const GdalMessages messages;
        RequireWritten(dataset.DeleteLayer(position), messages);
        RowIds::Forget(workspace_->Path(), name_);
        // Set only after the layer is gone: Store() fails from here on, and RequireWritten needs
        // it for its error text. Clearing unsynced_ keeps a later Flush from syncing a layer that
        // no longer exists.
        deleted_ = true;
        unsynced_ = false;
        NoteChange();
        workspace_->OnDeleted(*this);
    });
}

}  // namespace oxar::suite::data
