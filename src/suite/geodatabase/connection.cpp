/*
 * Opens a data source through GDAL, lends out its layers and runs its transactions. A source is
 * opened for reading where that works, and the first write reopens it for update; that replaces
 * the dataset, so whoever is reading a layer must yield first. Begin, Commit and Rollback share
 * one flag, which lets callers begin or commit without asking whether a transaction is open.
 * GDAL's messages are collected around the calls and thrown as a DataError, or kept quiet where
 * failure has no one to go to.
 */
#include "suite/geodatabase/connection.h"

#include <optional>
#include <string>

#include "oxar/suite/csv_columns.h"
#include "suite/geodatabase/data_error.h"
#include "suite/geodatabase/gdal_support.h"

namespace oxar::suite::data {
namespace {

constexpr const char* kGeoPackageDriver = "GPKG";

bool HasGeoPackageExtension(const std::string& path) {
    // EQUAL ignores case, so "A.GPKG" counts as well.
    return EQUAL(CPLGetExtension(path.c_str()), "gpkg");
}

}  // namespace

Connection::Connection(std::string path, std::string label, bool fresh)
    : path_(std::move(path)), label_(std::move(label)), fresh_(fresh) {
    StartGdal();
    const GdalMessages messages;
    // GDAL opens a GeoPackage without tables, such as a fresh one, only for writing.
    if (!fresh_) dataset_ = OpenDataset(GDAL_OF_READONLY);
    // Reached by a fresh store, which skips the attempt above, and by a GeoPackage that could not
    // be opened for reading. Other formats get no second attempt.
    if (!dataset_ && HasGeoPackageExtension(path_)) dataset_ = OpenDataset(GDAL_OF_UPDATE);
    if (!dataset_) {
        // GDAL can also decline a file without reporting an error, so that case needs a text of
        // its own.
        if (messages.Failed()) Fail(messages.Explain("cannot open " + label_));
        Fail("cannot open " + label_ + ": it holds no tables or features in a known format");
    }
    is_geopackage_ = EQUAL(dataset_->GetDriverName(), kGeoPackageDriver);
}

Connection::~Connection() {
    // The dataset is closed here and not by its member destructor, which would run after the end
    // of this object's scope, when messages are no longer kept quiet.
    const GdalMessages quiet;
    dataset_.reset();
}

GDALDatasetUniquePtr Connection::OpenDataset(unsigned access) const {
    // These make the columns of a CSV file numbers and dates where they can be, and take its points from the columns
    // that users usually give them in: coordinates, WKT or GeoJSON. The columns stay, as fields. The @ lets other
    // drivers ignore them.
    static const std::string x_names = std::string("@X_POSSIBLE_NAMES=") + kCsvXColumns;
    // These strings are built once and outlive the array below, which holds bare pointers into
    // them.
    static const std::string y_names = std::string("@Y_POSSIBLE_NAMES=") + kCsvYColumns;
    static const std::string shape_names = std::string("@GEOM_POSSIBLE_NAMES=") + kCsvShapeColumns;
    const char* const options[] = {
        "@AUTODETECT_TYPE=YES", "@AUTODETECT_SIZE_LIMIT=0", "@EMPTY_STRING_AS_NULL=YES", x_names.c_str(),
        y_names.c_str(),        shape_names.c_str(),        "@KEEP_GEOM_COLUMNS=YES",    nullptr};
    // The journal stays, so a failed transaction still leaves the store as it was.
    std::optional<CPLConfigOptionSetter> unsynchronised;
    // The setters put the former values back when they go out of scope, so both settings hold just
    // while the dataset is opened. The last argument, false here, makes this one replace an
    // existing setting.
    if (fresh_) unsynchronised.emplace("OGR_SQLITE_SYNCHRONOUS", "OFF", false);
    // Drawing reads the same pages of a store block after block; mapped, they cost no system call, and the jobs of a
    // build share them. A setting of the user's own comes first.
    std::optional<CPLConfigOptionSetter> mapped;
    // The size is in bytes, which makes it 1 GiB.
    if (access == GDAL_OF_READONLY) mapped.emplace("OGR_SQLITE_PRAGMA", "mmap_size=1073741824", true);
    return GDALDatasetUniquePtr(GDALDataset::Open(path_.c_str(), GDAL_OF_VECTOR | access, nullptr, options));
}

void Connection::CreateStore(const std::string& path, const std::string& label) {
    if (!HasGeoPackageExtension(path))
        Fail("cannot create " + label + ": only .gpkg files can be written", E_INVALIDARG);
    StartGdal();
    const GdalMessages messages;
    GDALDriver* driver = GetGDALDriverManager()->GetDriverByName(kGeoPackageDriver);
    // No raster size, bands or pixel type: the file starts without tables. A missing driver ends
    // in the same failure as a failed creation. The dataset is closed on return, so a Connection
    // can then open the file.
    const GDALDatasetUniquePtr created(driver ? driver->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr) : nullptr);
    if (!created) Fail(messages.Explain("cannot create " + label));
}

std::vector<std::string> Connection::LayerNames() {
    const GdalMessages quiet;
    std::vector<std::string> names;
    for (OGRLayer* layer : dataset_->GetLayers()) names.emplace_back(layer->GetName());
    return names;
}

OGRLayer* Connection::FindLayer(const std::string& name) {
    // GetLayerByName would also find the store's own bookkeeping tables, and list them from then on.
    OGRLayer* similar = nullptr;
    for (OGRLayer* layer : dataset_->GetLayers()) {
        // An exact match wins over one that differs in case, wherever it stands. With layers
        // "Roads" and "roads", asking for "roads" gives the second, while "ROADS" gives the first.
        if (name == layer->GetName()) return layer;
        if (!similar && EQUAL(name.c_str(), layer->GetName())) similar = layer;
    }
    return similar;
}

OGRLayer& Connection::TakeLayer(const std::string& name, LayerUser* user) {
    // The former user must yield before the layer is handed on, since it still reads from the
    // layer's one position and has to save its remaining rows.
    if (const auto lent = users_.find(name); lent != users_.end()) lent->second->YieldLayer();
    OGRLayer* layer = FindLayer(name);
    if (!layer) Fail(label_ + " has no table " + Quoted(name));
    // A caller that gives no user is not recorded and will not be asked to yield, so it must be
    // done with the layer before anyone else takes it.
    if (user) users_[name] = user;
    return *layer;
}

// Undoes what a user may have set on the layer. TakeLayer does no resetting itself, so its promise
// of a layer without filters and at its start rests on this call. The name must be one that
// TakeLayer has found.
void Connection::ReturnLayer(const std::string& name) noexcept {
    users_.erase(name);
    const GdalMessages quiet;
    OGRLayer* layer = FindLayer(name);
    layer->SetAttributeFilter(nullptr);
    if (layer->GetSpatialFilter()) layer->SetSpatialFilter(nullptr);
    layer->SetIgnoredFields(nullptr);
    layer->ResetReading();
}

// Each yield must take its entry out of users_, as ReturnLayer does, or the loop would not end. It
// starts from begin() every time because the yield changes the map.
void Connection::YieldAll() noexcept {
    while (!users_.empty()) users_.begin()->second->YieldLayer();
}

void Connection::PrepareToWrite() {
    if (!is_geopackage_) Fail("cannot write to " + label_ + ": only GeoPackages can be written", E_ACCESSDENIED);
    // Already writable: layers obtained earlier stay valid and nobody has to yield.
    if (dataset_->GetAccess() == GA_Update) return;
    YieldAll();
    const GdalMessages messages;
    // The old dataset is let go after the new one has opened, so a refusal leaves the connection
    // readable.
    GDALDatasetUniquePtr writable = OpenDataset(GDAL_OF_UPDATE);
    if (!writable) Fail(messages.Explain("cannot write to " + label_), E_ACCESSDENIED);
    dataset_ = std::move(writable);
}

GDALDataset& Connection::TakeDataset() {
    PrepareToWrite();
    // PrepareToWrite makes users yield just when it reopens the source, so this is needed for one
    // that was writable before.
    YieldAll();
    Commit();
    return *dataset_;
}

void Connection::Begin() {
    if (in_transaction_) return;
    PrepareToWrite();
    ForgetFullDisk();
    const GdalMessages messages;
    if (dataset_->StartTransaction() != OGRERR_NONE) Fail(messages.Explain("cannot write to " + label_));
    in_transaction_ = true;
}

void Connection::Commit() {
    // Without an open transaction this returns at once. The flag is cleared before the attempt, so
    // it is down even when the commit fails and throws.
    if (!std::exchange(in_transaction_, false)) return;
    const GdalMessages messages;
    const bool committed = dataset_->CommitTransaction() == OGRERR_NONE;
    // The text is composed before ForgetFullDisk runs, so that call cannot affect it.
    std::string failure = committed ? "" : messages.Explain("cannot write to " + label_);
    ForgetFullDisk();
    if (!committed) Fail(std::move(failure));
}

void Connection::Rollback() noexcept {
    if (!std::exchange(in_transaction_, false)) return;
    // Readers save their remaining rows while the transaction still stands, before its changes are
    // undone.
    YieldAll();
    const GdalMessages quiet;
    dataset_->RollbackTransaction();
    ForgetFullDisk();
}

std::vector<std::vector<std::string>> Connection::Execute(const std::string& sql) {
    const GdalMessages messages;
    std::vector<std::vector<std::string>> rows;
    if (OGRLayer* result = dataset_->ExecuteSQL(sql.c_str(), nullptr, nullptr)) {
        // A result set has to go back to its dataset, also when reading a row throws.
        const ScopeExit release([&] { dataset_->ReleaseResultSet(result); });
        for (const auto& feature : *result) {
            auto& row = rows.emplace_back();
            for (int i = 0; i < feature->GetFieldCount(); ++i) row.emplace_back(feature->GetFieldAsString(i));
        }
    }
    // Messages decide, not a missing result, since statements that yield no rows give null as
    // well. The check comes after the loop, so errors met while reading rows count too. A null
    // field arrives as an empty text.
    if (messages.Failed()) Fail(messages.Explain(label_));
    return rows;
}

std::string Connection::ObjectionTo(const std::string& select) {
    const GdalMessages messages;
    // The rows are not read; running the query is enough to make GDAL object.
    if (OGRLayer* result = dataset_->ExecuteSQL(select.c_str(), nullptr, nullptr)) dataset_->ReleaseResultSet(result);
    return messages.Failure();
}

bool Connection::HasSqlTable(const std::string& name) {
    // The first test keeps the query away from other formats, which have no sqlite_master. Unlike
    // FindLayer, the comparison heeds case.
    return is_geopackage_ && !Execute("SELECT 1 FROM sqlite_master WHERE name = " + QuoteText(name)).empty();
}

}  // namespace oxar::suite::data
