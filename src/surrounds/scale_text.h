/*
 * Joins one text element with the settings that decide its wording and with a link to the
 * transformation of the bound map. The symbol and the finished text live in the element, while
 * style, units, labels, separator and number format are kept here. Transformation events that
 * matter to the text lead to OnTransformChanged, and the private overrides supply the connecting,
 * measuring, building and resizing for the base class. Units are to be set before their labels,
 * because setting units renames the label.
 */
#pragma once

#include "oxar/carto/scale_text.h"
#include "oxar/suite/property_support.h"
#include "surrounds/followed_transformation.h"
#include "surrounds/map_surround.h"

namespace oxar::carto {

/// The scale of the map as one text element: "1:24,000" or "1 inch = 2.5 miles".
class ScaleText final
    : public SurroundWith<IScaleText2, Inherited<IScaleText>, IGraphicsComposite, ITransformEvents, IPropertySupport> {
public:
    OXAR_CLASS(ScaleText, CLSID_ScaleText);

    explicit ScaleText(IUnknown* outer = nullptr);

    // IScaleText2
    HRESULT SetMap(IMap* map) override { return ChangeMap(map); }
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    // Answers what the element holds, which UpdateText rewrites during measuring and building.
    // Just after a change of units or scale this can still be the earlier text.
    HRESULT GetText(BSTR* text) override { return CopyOut(Get(text_, &ITextElement::GetText), text); }
    HRESULT SetSymbol(ITextSymbol* symbol) override;
    // Changing the symbol received here has no effect on the surround until it is passed to
    // SetSymbol.
    HRESULT GetSymbol(ITextSymbol** symbol) override { return Symbol().CopyTo(symbol); }
    HRESULT SetStyle(ScaleTextStyle style) override;
    HRESULT GetStyle(ScaleTextStyle* style) override { return CopyOut(style_, style); }
    HRESULT SetFreeText(BSTR text) override;
    HRESULT GetFreeText(BSTR* text) override { return CopyOut(free_text_, text); }
    HRESULT SetPageUnits(oxarUnits units) override;
    HRESULT GetPageUnits(oxarUnits* units) override { return CopyOut(page_units_, units); }
    HRESULT SetMapUnits(oxarUnits units) override;
    HRESULT GetMapUnits(oxarUnits* units) override { return CopyOut(map_units_, units); }
    // Lasts until the next SetPageUnits, which puts the unit's own name back.
    HRESULT SetPageUnitLabel(BSTR label) override { return Store(page_unit_label_, label); }
    HRESULT GetPageUnitLabel(BSTR* label) override { return CopyOut(page_unit_label_, label); }
    HRESULT SetMapUnitLabel(BSTR label) override { return Store(map_unit_label_, label); }
    HRESULT GetMapUnitLabel(BSTR* label) override { return CopyOut(map_unit_label_, label); }
    HRESULT SetNumberFormat(INumberFormat* format) override;
    // The format is cloned on the way out as it is on the way in, so an altered one has to be
    // handed back through SetNumberFormat.
    HRESULT GetNumberFormat(INumberFormat** format) override { return CloneOf(number_format_).CopyTo(format); }
    HRESULT SetSeparator(BSTR separator) override { return Store(separator_, separator); }
    HRESULT GetSeparator(BSTR* separator) override { return CopyOut(separator_, separator); }

    // IGraphicsComposite
    HRESULT GetGraphics(IDisplay* display, IUnknown* bounds, IEnumElement** elements) override {
        return EnumElements(display, bounds, elements);
    }

    // ITransformEvents
    HRESULT BoundsChanged(IDisplayTransformation*) override { return OnTransformChanged(); }
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return OnTransformChanged(); }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return OnTransformChanged(); }
    // Changes of resolution and rotation are passed over: they neither mark the surround dirty nor
    // notify.
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT RotationChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return OnTransformChanged(); }

    // IPropertySupport
    HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) override;
    HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) override { return Applies(property, can_apply); }
    HRESULT GetCurrent(IUnknown* property, IUnknown** current) override;
    HRESULT Apply(IUnknown* property, IUnknown** previous) override;

    // IPersistStream
    HRESULT Load(IStream* stream) override;
    HRESULT Save(IStream* stream, BOOL clear_dirty) override;
    HRESULT GetSizeMax(uint64_t* size) override;

private:
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay* display, IEnvelope* bounds) override;
    void ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                        oxarUnits to_units) override;
    VARIANT_BOOL GetBoundsFlag() override { return VARIANT_TRUE; }
    // Passes this object as the listener, so that the transformation's events arrive at the
    // ITransformEvents methods above.
    void ConnectToMap() override { followed_.Connect(BoundMap(), this); }
    void DisconnectFromMap() override { followed_.Disconnect(); }

    /// A copy.
    ComPtr<ITextSymbol> Symbol() const { return Get(text_, &ITextElement::GetSymbol); }
    /// Gives the name, alignment, labels, number format and separator their defaults.
    void BuildTextSymbol();
    void ResetUnitLabels();
    HRESULT OnTransformChanged();

    // Both are needed, as the scale comes from the transformation and the ground units from the
    // map. With either one missing, Scale() answers the placeholder.
    bool FollowsMap() const { return BoundMap() && followed_.Get(); }
    double Scale() const;
    BString NumberText(double number) const;
    String AbsoluteScaleText() const;
    String RelativeScaleText(IDisplay* display) const;
    /// Sets the text, at the origin of the display's page, and answers its bounds there.
    WKSEnvelope UpdateText(IDisplay* display);

    void ReadFirstVersion(StreamReader& in);

    // Created before the constructor's body runs, which BuildTextSymbol relies on. Load may put
    // another element in its place.
    ComPtr<ITextElement> text_ = Create<ITextElement>(CLSID_TextElement);
    ScaleTextStyle style_ = ScaleTextStyle::Relative;
    String free_text_;
    oxarUnits page_units_ = oxarInches;
    // While this is oxarUnknownUnits, the next transformation event with a map bound replaces it
    // with the map's distance units.
    oxarUnits map_units_ = oxarMiles;
    // Kept apart from the units so that a caller can choose other wording, such as "in" for
    // "inch". BuildTextSymbol fills it first.
    String page_unit_label_;
    String map_unit_label_;
    String separator_;
    // May be null, in which case NumberText makes a default one for each call.
    ComPtr<INumberFormat> number_format_;
    FollowedTransformation followed_;
};

}  // namespace oxar::carto
