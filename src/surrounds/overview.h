#pragma once

#include "oxar/carto/overview.h"
#include "oxar/suite/layers.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {

/// A kept picture of one layer, with the map's present view drawn over it as a box.
class Overview final : public SurroundWith<IOverview2, Inherited<IOverview>> {
public:
    OXAR_CLASS(Overview, CLSID_Overview);

    explicit Overview(IUnknown* outer = nullptr);

    // IOverview2
    HRESULT SetMap(IMap* map) override;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT GetFillSymbol(IFillSymbol** symbol) override { return fill_.CopyTo(symbol); }
    HRESULT PutFillSymbol(IFillSymbol* symbol) override;
    HRESULT GetOverviewLayer(ILayer** layer) override { return layer_.CopyTo(layer); }
    HRESULT SetOverviewLayer(ILayer* layer) override;
    HRESULT GetLabelSymbol(ITextSymbol** symbol) override { return label_symbol_.CopyTo(symbol); }
    HRESULT SetLabelSymbol(ITextSymbol* symbol) override;
    HRESULT ZoomMapToFeature(int32_t id) override;
    HRESULT RenderPicture(int32_t width, int32_t height) override;
    HRESULT GetBackgroundColor(IColor** color) override { return background_.CopyTo(color); }
    HRESULT SetBackgroundColor(IColor* color) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;

private:
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay*, IEnvelope*) override {}
    void ResizeToBounds(const WKSEnvelope&, oxarUnits, const WKSEnvelope&, oxarUnits) override {}
    /// Keeps the chosen layer, which any other unbinding gives up.
    void SetMapWhileCopying(IMap* map) override { SurroundWith::SetMap(map); }

    /// The map's full extent, cut to that of the layer.
    ComPtr<IEnvelope> GetOverviewExtent() const;
    HRESULT MakePicture(int32_t width, int32_t height);
    void DrawPicture(IDisplay* display, const RECT& rect) const;
    void DrawExtentBox(IDisplay* display, IEnvelope* view);
    void DrawFilteredFill(IDisplay* display, IEnvelope* box);
    HRESULT DrawLayer(HDC dc, const RECT& frame) const;
    void LabelFeatures(IDisplay* display, ITrackCancel* tracker) const;

    ComPtr<IFillSymbol> fill_;
    /// Drawn solid over a see-through fill.
    ComPtr<ILineSymbol> outline_;
    /// Stands for a view that is too small to show as a box.
    ComPtr<ISymbol> marker_;
    ComPtr<ILayer> layer_;
    ComPtr<ITextSymbol> label_symbol_;
    ComPtr<IPicture> picture_;
    ComPtr<IColor> background_;
    bool fill_is_filtered_ = true;
    ComPtr<ISeeThroughFilter> filter_;
};

}  // namespace oxar::carto
