/// Objects that watch what the map does to them, or that lack something on purpose.
#pragma once

#include "oxar/carto/standalone_table.h"
#include "oxar/carto/surround.h"
#include "support/extended_objects.h"
#include "support/map_fixture.h"

namespace oxar::test {

/// A real object of some class that denies having some of its interfaces.
class Without final : public CountedObject<IUnknown> {
public:
    Without(REFCLSID id, std::vector<IID> denied) : denied_(std::move(denied)) {
        EXPECT_OK(CoCreateInstance(id, AsUnknown(), CLSCTX_ALL, IUnknown::kIid, inner_.PutVoid()));
    }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        const bool own =
            !inner_ || iid == IUnknown::kIid || std::find(denied_.begin(), denied_.end(), iid) != denied_.end();
        return own ? CountedObject::QueryInterface(iid, object) : inner_->QueryInterface(iid, object);
    }

private:
    /// The inner object takes references while it goes away.
    ~Without() override { AddRef(); }

    std::vector<IID> denied_;
    ComPtr<IUnknown> inner_;
};

class LayerSequence final : public CountedObject<IEnumLayer> {
public:
    explicit LayerSequence(std::vector<ComPtr<ILayer>> layers) : layers_(std::move(layers)) {}

    HRESULT Next(ILayer** layer) override {
        *layer = nullptr;
        return position_ < layers_.size() ? layers_[position_++].CopyTo(layer) : S_FALSE;
    }
    HRESULT Reset() override { return Store(position_, 0U); }

private:
    std::vector<ComPtr<ILayer>> layers_;
    size_t position_ = 0;
};

inline ComPtr<IEnumLayer> Sequence(std::vector<ComPtr<ILayer>> layers) {
    return Make<LayerSequence>(std::move(layers));
}

/// Remembers its map.
class WatchedSurround final : public CountedObject<IMapSurround> {
public:
    HRESULT GetMap(IMap** map) override { return CopyOut(map_, map); }
    HRESULT SetMap(IMap* map) override { return Store(map_, map); }
    HRESULT GetName(BSTR*) override { return E_NOTIMPL; }
    HRESULT SetName(BSTR) override { return E_NOTIMPL; }
    HRESULT GetIcon(OLE_HANDLE*) override { return E_NOTIMPL; }
    HRESULT QueryBounds(IDisplay*, IEnvelope*, IEnvelope*) override { return E_NOTIMPL; }
    HRESULT FitToBounds(IDisplay*, IEnvelope*, VARIANT_BOOL*) override { return E_NOTIMPL; }
    HRESULT DelayEvents(VARIANT_BOOL) override { return E_NOTIMPL; }
    HRESULT Invalidate() override { return E_NOTIMPL; }
    HRESULT Draw(IDisplay*, ITrackCancel*, IEnvelope*) override { return E_NOTIMPL; }

private:
    IMap* map_ = nullptr;
};

/// A standalone table over a real table, or over none.
inline ComPtr<IStandaloneTable> NamedTable(const WCHAR* name, ITable* base) {
    auto table = Create<IStandaloneTable>(CLSID_StandaloneTable);
    table->SetName(BString(name));
    EXPECT_OK(table->SetTable(base));
    return table;
}

}  // namespace oxar::test
