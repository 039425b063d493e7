/*
 * Declares a north arrow that hands its work to one marker element: colour and size come from the
 * element's symbol, and questions about properties go to the element itself. Construction creates
 * the element first and then gives it a default symbol; later changes alter a copy of the symbol
 * and set it again, or replace it whole.
 */
#pragma once

#include "oxar/suite/property_support.h"
#include "surrounds/base_north_arrow.h"

namespace oxar::carto {

/// A north arrow that is one marker, turned to the angle.
class MarkerNorthArrow final : public Implements<BaseNorthArrow, IMarkerNorthArrow, IPropertySupport> {
public:
    OXAR_CLASS(MarkerNorthArrow, CLSID_MarkerNorthArrow);

    explicit MarkerNorthArrow(IUnknown* outer = nullptr);

    // INorthArrow
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT GetColor(IColor** color) override { return Get(Symbol(), &IMarkerSymbol::GetColor).CopyTo(color); }
    HRESULT GetSize(double* points) override;
    HRESULT SetSize(double points) override;

    // IMarkerNorthArrow
    HRESULT GetMarkerSymbol(IMarkerSymbol** symbol) override { return Symbol().CopyTo(symbol); }
    HRESULT SetMarkerSymbol(IMarkerSymbol* symbol) override;

    // IPropertySupport
    HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) override;
    // Has no test of its own: a property that applies can also be applied.
    HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) override { return Applies(property, can_apply); }
    HRESULT GetCurrent(IUnknown* property, IUnknown** current) override;
    HRESULT Apply(IUnknown* property, IUnknown** previous) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    // The estimate covers the base's part and the marker, the two things that Save writes after
    // the version.
    HRESULT GetSizeMax(uint64_t* size) override { return CopyOut(kArrowPartSize + SizeMaxOf(marker_), size); }

private:
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay* display, IEnvelope* bounds) override;
    void ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                        oxarUnits to_units) override;
    // Makes GetSizedByContent answer true, where the base answers false.
    VARIANT_BOOL GetBoundsFlag2() override { return VARIANT_TRUE; }
    void RecomputeAngle() override;
    void PutColor(IColor* color) override;

    /// A copy.
    ComPtr<IMarkerSymbol> Symbol() const { return Get(marker_, &IMarkerElement::GetSymbol); }
    /// Sets one property of the marker's symbol.
    template <class Value>
    void ChangeSymbol(HRESULT (IMarkerSymbol::*setter)(Value), Value value);
    void SetDefaultMarker();

    // Created ahead of the constructor's body, which relies on it when SetDefaultMarker fills it
    // in.
    ComPtr<IMarkerElement> marker_ = Create<IMarkerElement>(CLSID_MarkerElement);
};

}  // namespace oxar::carto
