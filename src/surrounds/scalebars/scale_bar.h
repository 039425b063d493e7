/// What all styles of scale bar share: the settings, the link to the map's scale, the labels and the layout.
#pragma once

#include "oxar/carto/scale_bar.h"
#include "oxar/suite/property_support.h"
#include "resources/images.h"
#include "resources/texts.h"
#include "surrounds/followed_transformation.h"
#include "surrounds/map_surround.h"
#include "surrounds/scalebars/divisions.h"
#include "surrounds/scalebars/graduation.h"
#include "surrounds/scalebars/label_placement.h"
#include "surrounds/scalebars/xml_fields.h"

namespace oxar::carto {

/// The settings that are written as XML, with their defaults. The symbols and the format may become null.
struct ScaleBarSettings {
    ScaleBarSettings();

    Divisions divisions{.length = 100, .count = 2};
    int16_t divisions_before_zero = 1;
    int16_t subdivisions = 4;
    oxarUnits units = oxarMiles;
    String unit_label;
    oxarUnitLabelPosition unit_label_position = oxarScaleBarAfterLabels;
    double unit_label_gap = 3;
    ComPtr<ITextSymbol> unit_label_symbol;
    oxarLabelFrequency label_frequency = oxarScaleBarDivisionsAndFirstMidpoint;
    oxarVerticalPosition label_position = oxarAbove;
    double label_gap = 3;
    ComPtr<ITextSymbol> label_symbol;
    ComPtr<INumberFormat> number_format;
    oxarResizeHint resize_hint = oxarScaleBarAutoDivision;

    /// Also names them in the unit label.
    void ChangeUnits(oxarUnits new_units);
};

/// A style supplies the bar itself, with its colour and height.
class ScaleBar
    : public SurroundWith<IScaleBar2, Inherited<IScaleBar>, IGraphicsComposite, ITransformEvents, IPropertySupport> {
public:
    OXAR_CLASS_NAME(ScaleBar);

    ScaleBar(IUnknown* outer, TextId name, ImageId icon);

    // IMapSurround, IGraphicsComposite
    HRESULT SetMap(IMap* map) override { return ChangeMap(map); }
    HRESULT GetIcon(OLE_HANDLE* bitmap) override { return CopyOut(ToOleHandle(icon_.get()), bitmap); }
    HRESULT FitToBounds(IDisplay* display, IEnvelope* bounds, VARIANT_BOOL* changed) override;
    HRESULT Draw(IDisplay* display, ITrackCancel* tracker, IEnvelope* bounds) override;
    HRESULT GetGraphics(IDisplay* display, IUnknown* bounds, IEnumElement** elements) override {
        return EnumElements(display, bounds, elements);
    }

    // IScaleBar2
    HRESULT GetDivision(double* length) override;
    HRESULT SetDivision(double length) override;
    HRESULT GetDivisions(int16_t* count) override { return CopyOut(settings_.divisions.count, count); }
    HRESULT SetDivisions(int16_t count) override;
    HRESULT GetDivisionsBeforeZero(int16_t* count) override { return CopyOut(settings_.divisions_before_zero, count); }
    HRESULT SetDivisionsBeforeZero(int16_t count) override;
    HRESULT GetSubdivisions(int16_t* count) override { return CopyOut(settings_.subdivisions, count); }
    HRESULT SetSubdivisions(int16_t count) override { return Change(settings_.subdivisions, count); }
    HRESULT GetUnits(oxarUnits* units) override { return CopyOut(settings_.units, units); }
    HRESULT SetUnits(oxarUnits units) override;
    HRESULT GetUnitLabel(BSTR* text) override { return CopyOut(settings_.unit_label, text); }
    HRESULT SetUnitLabel(BSTR text) override { return Change(settings_.unit_label, text); }
    HRESULT GetUnitLabelPosition(oxarUnitLabelPosition* position) override {
        return CopyOut(settings_.unit_label_position, position);
    }
    HRESULT SetUnitLabelPosition(oxarUnitLabelPosition position) override;
    HRESULT GetUnitLabelGap(double* points) override { return CopyOut(settings_.unit_label_gap, points); }
    HRESULT SetUnitLabelGap(double points) override { return Change(settings_.unit_label_gap, points); }
    HRESULT GetUnitLabelSymbol(ITextSymbol** symbol) override {
        return CloneOf(settings_.unit_label_symbol).CopyTo(symbol);
    }
    HRESULT SetUnitLabelSymbol(ITextSymbol* symbol) override;
    HRESULT GetLabelFrequency(oxarLabelFrequency* frequency) override {
        return CopyOut(settings_.label_frequency, frequency);
    }
    HRESULT SetLabelFrequency(oxarLabelFrequency frequency) override {
        return Change(settings_.label_frequency, frequency);
    }
    HRESULT GetNumberFormat(INumberFormat** format) override { return CloneOf(settings_.number_format).CopyTo(format); }
    HRESULT SetNumberFormat(INumberFormat* format) override;
    HRESULT GetLabelPosition(oxarVerticalPosition* position) override {
        return CopyOut(settings_.label_position, position);
    }
    HRESULT SetLabelPosition(oxarVerticalPosition position) override;
    HRESULT GetLabelGap(double* points) override { return CopyOut(settings_.label_gap, points); }
    HRESULT SetLabelGap(double points) override { return Change(settings_.label_gap, points); }
    HRESULT GetLabelSymbol(ITextSymbol** symbol) override { return CloneOf(settings_.label_symbol).CopyTo(symbol); }
    HRESULT SetLabelSymbol(ITextSymbol* symbol) override;
    HRESULT GetBarColor(IColor** color) override { return BarColor().CopyTo(color); }
    HRESULT SetBarColor(IColor* color) override;
    HRESULT GetBarHeight(double* points) override { return CopyOut(BarHeight(), points); }
    HRESULT SetBarHeight(double points) override;
    HRESULT GetResizeHint(oxarResizeHint* hint) override { return CopyOut(settings_.resize_hint, hint); }
    HRESULT SetResizeHint(oxarResizeHint hint) override;
    HRESULT SyncUnitsWithMap() override;
    HRESULT GetUseFractionCharacters(VARIANT_BOOL* use) override { return CopyOut(use_fraction_characters_, use); }
    HRESULT SetUseFractionCharacters(VARIANT_BOOL use) override;

    // ITransformEvents
    HRESULT BoundsChanged(IDisplayTransformation*) override { return OnMapScaleChanged(); }
    HRESULT VisibleBoundsChanged(IDisplayTransformation*, VARIANT_BOOL) override { return OnMapScaleChanged(); }
    HRESULT DeviceFrameChanged(IDisplayTransformation*, VARIANT_BOOL) override { return OnMapScaleChanged(); }
    HRESULT ResolutionChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT RotationChanged(IDisplayTransformation*) override { return S_OK; }
    HRESULT UnitsChanged(IDisplayTransformation*) override { return OnMapScaleChanged(); }

    // IPropertySupport: properties go to the two text symbols.
    HRESULT Applies(IUnknown* property, VARIANT_BOOL* applies) override;
    HRESULT CanApply(IUnknown* property, VARIANT_BOOL* can_apply) override { return Applies(property, can_apply); }
    HRESULT GetCurrent(IUnknown* property, IUnknown** current) override;
    HRESULT Apply(IUnknown* property, IUnknown** previous) override;

protected:
    // What a style supplies. None of these notifies.

    /// The bar's elements from the bottom up, in points, with its lower left corner at the origin.
    virtual ElementList BuildBar(const Graduation& graduation) const = 0;
    virtual ComPtr<IColor> BarColor() const = 0;
    virtual void PutBarColor(IColor* color) = 0;
    virtual double BarHeight() const = 0;
    virtual void PutBarHeight(double points) = 0;
    /// Scales the gaps and the bar's height and, when asked, the text. A style adds its own sizes.
    virtual void ScaleSizesBy(double factor, bool scale_text);

    // Steps of the styles' defaults.

    /// At least two divisions, with more than one number.
    void EnsureSeveralDivisions();
    /// A bar without height gets one that suits its numbers.
    void EnsureBarHeight();

    // The shared part of streams and XML.

    void ReadScaleBarPart(StreamReader& in);
    void WriteScaleBarPart(StreamWriter& out);
    uint32_t ScaleBarPartSize() const;
    void ReadScaleBarXml(XmlReader& in);
    void WriteScaleBarXml(XmlWriter& out) const;

    // MapSurround
    void GetInitialSize(double& width, double& height) override;
    void BuildElements(IDisplay* display, IEnvelope* bounds) override;
    void ResizeToBounds(const WKSEnvelope& from, oxarUnits from_units, const WKSEnvelope& to,
                        oxarUnits to_units) override;
    WKSPoint GetAnchorOffset(IDisplay* display, IEnvelope* bounds) override;
    void ConnectToMap() override { followed_.Connect(BoundMap(), this); }
    void DisconnectFromMap() override { followed_.Disconnect(); }
    void SetOptionValue(VARIANT_BOOL on) override { align_to_zero_ = on; }
    VARIANT_BOOL GetOptionValue() override { return align_to_zero_; }
    BString GetOptionCaption() override { return BString(LoadText(TextId::AlignScaleBarToZero)); }
    void CopyFrom(IMapSurround* source) override;
    void TakeWorkingStateOf(const MapSurround& original) override;

    ScaleBarSettings settings_;

private:
    /// What the last layout has left behind.
    struct Layout {
        double division_width = 0;
        /// Of the last layout that had numbers.
        LabelLine label_line;
        ComPtr<IElement> bar;
        ComPtr<IElement> labels;
        ComPtr<IElement> unit_label;
    };

    /// The bounds that the bar was last asked to fill.
    struct FittedBounds {
        WKSEnvelope box = WKSEnvelope::Empty();
        oxarUnits units = oxarUnknownUnits;
    };

    template <class Member, class Value>
    HRESULT Change(Member& member, Value&& value, ChangeReason reason = ChangeReason::Contents) {
        Store(member, std::forward<Value>(value));
        return Changed(reason);
    }
    HRESULT Changed(ChangeReason reason = ChangeReason::Contents);

    double MapScale() const { return Get(BoundMap(), &IMap::GetMapScale); }
    /// In the bar's units.
    double VisibleMapWidth() const;
    HRESULT OnMapScaleChanged();
    bool IsEqualTo(IUnknown* property);

    // Labels and layout, on a `page` whose units are points.

    Graduation GraduationOf(const Divisions& divisions) const;
    /// Fits the divisions into `width` points, as far as the resize hint allows, and answers the width of one.
    /// None while there is no map with a scale.
    std::optional<double> RecalculateDivisions(IDisplay* page, double width);
    /// How far the texts would stick out beyond the ends of a bar with these divisions.
    double LabelOverhang(IDisplay* page, double width, const Divisions& divisions) const;
    ComPtr<IElement> BuildLabelElements(const Graduation& graduation) const;
    /// Replaces the elements and answers what they cover.
    WKSEnvelope LayoutElements(IDisplay* page, double division_width);
    void LayoutPlaceholder();
    void PlaceLabelsVertically(IDisplay* page, const WKSEnvelope& bar);
    void PlaceUnitLabel(IDisplay* page, const WKSEnvelope& bar);

    VARIANT_BOOL align_to_zero_ = VARIANT_FALSE;
    VARIANT_BOOL use_fraction_characters_ = VARIANT_FALSE;
    /// What the user set; it comes back when an automatic resize hint is left.
    Divisions saved_divisions_ = settings_.divisions;

    UniqueBitmap icon_;
    char16_t decimal_separator_;
    FollowedTransformation followed_;
    /// The map scale that the bar has last built for or announced.
    double known_scale_ = 0;
    ComPtr<IDisplay> layout_display_ = MakeMeasuringDisplay();
    /// Filled anew by every layout.
    const ComPtr<IElement> bar_group_ = Create<IElement>(CLSID_GroupElement);
    Layout layout_;
    FittedBounds fitted_;
};

}  // namespace oxar::carto
