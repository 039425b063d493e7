/// What every layer has: a name, a visible switch, a scale range, picture effects and the reference it draws in.
#pragma once

#include <string>

#include "framework/connection_points.h"
#include "oxar/com/persistence.h"
#include "oxar/suite/display.h"
#include "oxar/suite/geodatabase.h"
#include "oxar/suite/geometry.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/layers.h"

namespace oxar::suite {

/// Scale denominators; 0 is no limit.
struct ScaleRange {
    double upper = 0;
    double lower = 0;

    /// A display without a scale shows everything.
    bool Contains(double scale) const { return scale == 0 || (scale >= lower && (upper == 0 || scale <= upper)); }
};

/// In percent.
struct LayerEffects {
    bool enabled = true;
    int16_t brightness = 0;
    int16_t contrast = 0;
    int16_t transparency = 0;

    double Opacity() const { return enabled ? 1 - transparency / 100.0 : 1; }
};

struct LayerSettings {
    std::u16string name;
    bool visible = true;
    bool show_tips = false;
    bool cached = false;
    ScaleRange scales;
    LayerEffects effects;

    HRESULT Save(IStream* stream) const;
    HRESULT Load(IStream* stream);
};

/// Whether any layer is visible, and inside its scale range.
bool IsShownAt(ILayer* layer, double scale);

/// The base of a layer whose main interface, `Face`, is ILayer or extends it through `Between`. The derived class
/// names itself with OXAR_CLASS and brings Draw, GetSupportedDrawPhases, GetExtent, GetSpatialReference, and the two
/// halves of its own part of the stream.
template <class Face = ILayer, class... Between>
class LayerBase : public Implements<ConnectionPointContainer, Face, Inherited<Between, Face>...,
                                    Inherited<ILayer, Face>, IGeoDataset, ILayerEffects, IDisplayAdmin, IDisplayAdmin2,
                                    IPersistStream, Inherited<IPersist>> {
public:
    explicit LayerBase(IUnknown* outer = nullptr) : LayerBase::Implements(outer) {}

    // ILayer
    HRESULT GetName(BSTR* name) override { return CopyOut(settings_.name, name); }
    HRESULT SetName(BSTR name) override { return Store(settings_.name, name); }
    HRESULT GetValid(VARIANT_BOOL* valid) override { return CopyOut(true, valid); }
    HRESULT GetAreaOfInterest(IEnvelope** area) override {
        OXAR_RETURN_IF_FAILED(this->GetExtent(area));
        return *area ? (*area)->Project(draw_reference_) : S_OK;
    }
    HRESULT GetUpperScaleLimit(double* scale) override { return CopyOut(settings_.scales.upper, scale); }
    HRESULT SetUpperScaleLimit(double scale) override { return Store(settings_.scales.upper, scale); }
    HRESULT GetLowerScaleLimit(double* scale) override { return CopyOut(settings_.scales.lower, scale); }
    HRESULT SetLowerScaleLimit(double scale) override { return Store(settings_.scales.lower, scale); }
    HRESULT GetVisible(VARIANT_BOOL* visible) override { return CopyOut(settings_.visible, visible); }
    HRESULT SetVisible(VARIANT_BOOL visible) override { return Store(settings_.visible, visible); }
    HRESULT GetShowTips(VARIANT_BOOL* show) override { return CopyOut(settings_.show_tips, show); }
    HRESULT SetShowTips(VARIANT_BOOL show) override { return Store(settings_.show_tips, show); }
    HRESULT GetTipText(double, double, double, BSTR* text) override { return CopyOut(u"", text); }
    HRESULT GetCached(VARIANT_BOOL* cached) override { return CopyOut(settings_.cached, cached); }
    HRESULT SetCached(VARIANT_BOOL cached) override { return Store(settings_.cached, cached); }
    HRESULT SetSpatialReference(ISpatialReference* reference) override { return Store(draw_reference_, reference); }

    // ILayerEffects
    HRESULT GetEffectsEnabled(VARIANT_BOOL* enabled) override { return CopyOut(settings_.effects.enabled, enabled); }
    HRESULT SetEffectsEnabled(VARIANT_BOOL enabled) override { return Store(settings_.effects.enabled, enabled); }
    HRESULT GetBrightness(int16_t* percent) override { return CopyOut(settings_.effects.brightness, percent); }
    HRESULT SetBrightness(int16_t percent) override { return SetPercent(settings_.effects.brightness, percent, -100); }
    HRESULT GetContrast(int16_t* percent) override { return CopyOut(settings_.effects.contrast, percent); }
    HRESULT SetContrast(int16_t percent) override { return SetPercent(settings_.effects.contrast, percent, -100); }
    HRESULT GetTransparency(int16_t* percent) override { return CopyOut(settings_.effects.transparency, percent); }
    HRESULT SetTransparency(int16_t percent) override { return SetPercent(settings_.effects.transparency, percent, 0); }

    // IDisplayAdmin, IDisplayAdmin2
    HRESULT GetUsesFilter(VARIANT_BOOL* uses) override { return CopyOut(settings_.effects.Opacity() < 1, uses); }
    HRESULT GetNeedsRasterOutput(VARIANT_BOOL* needs) override { return GetUsesFilter(needs); }
    HRESULT GetCacheAlwaysDirty(VARIANT_BOOL* dirty) override { return CopyOut(false, dirty); }

    // IPersistStream
    HRESULT GetClassID(CLSID* id) override = 0;
    HRESULT IsDirty() override { return S_FALSE; }
    HRESULT Load(IStream* stream) override {
        if (!stream) return E_POINTER;
        OXAR_RETURN_IF_FAILED(settings_.Load(stream));
        return LoadContents(stream);
    }
    HRESULT Save(IStream* stream, BOOL) override {
        if (!stream) return E_POINTER;
        OXAR_RETURN_IF_FAILED(settings_.Save(stream));
        return SaveContents(stream);
    }
    HRESULT GetSizeMax(uint64_t*) override { return E_NOTIMPL; }

protected:
    /// The derived class's part of the stream, which starts with a version of its own.
    virtual HRESULT LoadContents(IStream* stream) = 0;
    virtual HRESULT SaveContents(IStream* stream) = 0;

    /// The reference that the layer was told to draw in, or else the display's.
    ComPtr<ISpatialReference> ReferenceFor(IDisplay* display) const {
        if (draw_reference_) return draw_reference_;
        return Get(Get(display, &IDisplay::GetTransformation), &IDisplayTransformation::GetSpatialReference);
    }

    LayerSettings settings_;
    ComPtr<ISpatialReference> draw_reference_;

private:
    static HRESULT SetPercent(int16_t& member, int16_t percent, int16_t least) {
        return percent < least || percent > 100 ? E_INVALIDARG : Store(member, percent);
    }
};

}  // namespace oxar::suite
