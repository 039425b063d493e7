/// Colour objects, and their values.
#pragma once

#include "suite/symbols/looks.h"
#include "suite/symbols/value_object.h"

namespace oxar::suite {

// A colour value as an object. The null flag is kept beside the RGB value, so a null colour still
// has one.
class RgbColor final : public Implements<XmlValueObject<RgbColor, Color>, IRgbColor, Inherited<IColor>> {
public:
    OXAR_CLASS(RgbColor, CLSID_RgbColor);
    using Implements::Implements;

    // Replaces the whole value, so setting an RGB value also clears the null flag. To get a null
    // colour with a given RGB value, call SetNullColor afterwards.
    HRESULT SetRgb(OLE_COLOR rgb) override { return Store(state_, Color{rgb}); }
    HRESULT GetRgb(OLE_COLOR* rgb) override { return CopyOut(state_.rgb, rgb); }
    HRESULT SetNullColor(VARIANT_BOOL is_null) override { return Store(state_.is_null, is_null); }
    HRESULT GetNullColor(VARIANT_BOOL* is_null) override { return CopyOut(state_.is_null, is_null); }
};

/// The bodies of a colour property. No colour object is the null colour.
HRESULT CopyColorOut(Color color, IColor** out);
// Copies the values out of the object, so later changes to that object do not reach the member.
HRESULT StoreColor(Color& member, IColor* color);

/// The colour at `share` (0 to 1) of the way from one colour to another.
OLE_COLOR BlendColors(OLE_COLOR from, OLE_COLOR to, double share, RampBlend blend);

// By default a ramp runs from black to white and has no colours until a size is set.
struct RampSettings {
    Color from;
    Color to{kWhite};
    RampBlend blend = RampBlend::Rgb;
    int32_t size = 0;

    void Describe(auto& field) {
        field(u"From", from);
        field(u"To", to);
        field(u"Blend", blend, RampBlend::Perceptual);
        field(u"Size", size);
    }
};

// The properties show the current settings, while GetColor answers from those of the last
// CreateRamp. Clients therefore set the properties, call CreateRamp, and then fetch colours.
class TwoColorRamp final : public Implements<ValueObject<TwoColorRamp, RampSettings>, IColorRamp> {
public:
    OXAR_CLASS(TwoColorRamp, CLSID_TwoColorRamp);
    using Implements::Implements;

    HRESULT GetSize(int32_t* count) override { return CopyOut(state_.size, count); }
    // Zero is accepted, but CreateRamp then reports that no ramp was created.
    HRESULT SetSize(int32_t count) override { return count < 0 ? E_INVALIDARG : Store(state_.size, count); }
    HRESULT CreateRamp(VARIANT_BOOL* created) override;
    HRESULT GetColor(int32_t index, IColor** color) override;
    // Hands out a new object, so changing it does not change the ramp; it has to be set again.
    HRESULT GetFromColor(IColor** color) override { return CopyColorOut(state_.from, color); }
    HRESULT SetFromColor(IColor* color) override { return StoreColor(state_.from, color); }
    HRESULT GetToColor(IColor** color) override { return CopyColorOut(state_.to, color); }
    HRESULT SetToColor(IColor* color) override { return StoreColor(state_.to, color); }
    HRESULT GetBlend(RampBlend* blend) override { return CopyOut(state_.blend, blend); }
    HRESULT SetBlend(RampBlend blend) override { return StoreChoice(state_.blend, blend, RampBlend::Perceptual); }

private:
    RampSettings created_;  ///< The settings when the ramp was last created.
};

}  // namespace oxar::suite
