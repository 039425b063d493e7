#pragma once

#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <map>
#include <string>
#include <vector>

namespace oxar::suite::data {

/// Someone who is in the middle of reading a layer.
class LayerUser {
public:
    /// Must stop using the layer, having taken from it what it still needs.
    virtual void YieldLayer() noexcept = 0;

protected:
    ~LayerUser() = default;
};

/// One open GDAL dataset, used by one thread.
///
/// An OGR layer has a single reading position, filter and set of ignored fields. So each layer is lent to one user
/// at a time, and whoever asks for it next makes that user yield. Cursors that take turns cost nothing; only a cursor
/// that is interrupted has to keep its remaining rows in memory.
class Connection {
public:
    /// `label` is what error texts call the source. A store that `CreateStore` has just made is `fresh`: nothing in it
    /// is anyone's yet, so its writes do not wait for the disk. A failed write is still rolled back.
    Connection(std::string path, std::string label, bool fresh = false);
    ~Connection();

    /// Makes an empty GeoPackage.
    static void CreateStore(const std::string& path, const std::string& label);

    const std::string& Path() const { return path_; }
    const std::string& Label() const { return label_; }
    bool IsGeoPackage() const { return is_geopackage_; }
    bool IsCsv() const { return EQUAL(dataset_->GetDriverName(), "CSV"); }

    std::vector<std::string> LayerNames();
    /// For looking at a layer's description, without disturbing its user. Null when there is no such layer.
    OGRLayer* FindLayer(const std::string& name);
    /// The layer without filters and at its start. It is `user`'s until that returns or yields it.
    OGRLayer& TakeLayer(const std::string& name, LayerUser* user = nullptr);
    void ReturnLayer(const std::string& name) noexcept;

    /// Reopens a source that has only been read so far. Layers obtained earlier become invalid.
    void PrepareToWrite();
    /// Also commits and makes every user yield, as a change of schema needs.
    GDALDataset& TakeDataset();

    bool InTransaction() const { return in_transaction_; }
    /// Joins the open transaction, if there is one.
    void Begin();
    void Commit();
    void Rollback() noexcept;

    /// Runs a statement in a GeoPackage and gives its rows as texts.
    std::vector<std::vector<std::string>> Execute(const std::string& sql);
    /// Why a query cannot be run; empty when it can.
    std::string ObjectionTo(const std::string& select);
    bool HasSqlTable(const std::string& name);

private:
    void YieldAll() noexcept;
    GDALDatasetUniquePtr OpenDataset(unsigned access) const;

    std::string path_;
    std::string label_;
    GDALDatasetUniquePtr dataset_;
    bool is_geopackage_ = false;
    bool fresh_ = false;
    bool in_transaction_ = false;
    std::map<std::string, LayerUser*> users_;
};

}  // namespace oxar::suite::data
