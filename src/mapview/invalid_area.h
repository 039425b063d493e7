#pragma once

#include "framework/unknown.h"
#include "oxar/carto/invalid_area.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geometry_helpers.h"

namespace oxar::carto {

/// Gathers the places of one batch of changes into a rectangle, and has a display repaint it.
class InvalidArea final : public Implements<Unknown, IInvalidArea3, Inherited<IInvalidArea2>, Inherited<IInvalidArea>> {
public:
    OXAR_CLASS(InvalidArea, CLSID_InvalidArea);
    using Implements::Implements;

    HRESULT GetDisplay(IDisplay** display) override { return display_.CopyTo(display); }
    HRESULT SetDisplay(IDisplay* display) override;
    HRESULT Add(IUnknown* item) override;
    HRESULT Invalidate(int16_t cache) override;
    HRESULT AddFeature(IFeature* feature, ISymbol* symbol) override;
    HRESULT InvalidateWithMargin(int16_t cache, double points) override;

private:
    /// False when the item is neither a feature nor a geometry.
    bool AddShapeOf(IUnknown* item);
    void AddGeometry(IGeometry* geometry, double margin);
    double PointsToDistance(double points) const;
    HRESULT InvalidateExpanded(int16_t cache, double dx, double dy);

    ComPtr<IEnvelope> area_ = MakeEnvelope();
    ComPtr<IDisplay> display_;
    ComPtr<ISpatialReference> reference_;  ///< The display's, when it was set.
};

}  // namespace oxar::carto
