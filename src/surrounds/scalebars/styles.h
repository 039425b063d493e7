/// The six styles of scale bar.
#pragma once

#include "surrounds/scalebars/scale_bar_style.h"

namespace oxar::carto {

/// A row of boxes, black and empty in turn.
class AlternatingScaleBar : public XmlScaleBarStyle<DoubleFillScaleBar> {
public:
    OXAR_CLASS(AlternatingScaleBar, CLSID_AlternatingScaleBar);
    explicit AlternatingScaleBar(IUnknown* outer);

protected:
    AlternatingScaleBar(IUnknown* outer, TextId name, ImageId icon);

    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
};

/// A row of empty boxes, with a line along the middle of every other one.
class HollowScaleBar final : public AlternatingScaleBar {
public:
    OXAR_CLASS(HollowScaleBar, CLSID_HollowScaleBar);
    explicit HollowScaleBar(IUnknown* outer);

private:
    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
};

/// Two rows of boxes, as on a chessboard.
class DoubleAlternatingScaleBar final : public ScaleBarStyle<DoubleFillScaleBar> {
public:
    OXAR_CLASS(DoubleAlternatingScaleBar, CLSID_DoubleAlternatingScaleBar);
    explicit DoubleAlternatingScaleBar(IUnknown* outer);

private:
    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
};

/// One box, one division long.
class SingleDivisionScaleBar final : public XmlScaleBarStyle<SingleFillScaleBar> {
public:
    OXAR_CLASS(SingleDivisionScaleBar, CLSID_SingleDivisionScaleBar);
    explicit SingleDivisionScaleBar(IUnknown* outer);

    /// Writes nothing when the numbers or the unit label have an unknown position.
    void GetTextAlignment(int32_t& first, int32_t& second, int32_t& third) const;

private:
    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
};

/// A straight line with marks. It has no height.
class ScaleLine final : public ScaleBarStyle<ScaleLineImpl> {
public:
    OXAR_CLASS(ScaleLine, CLSID_ScaleLine);
    explicit ScaleLine(IUnknown* outer);

private:
    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
    void PutBarHeight(double) override {}
};

/// A line that steps up and down like battlements.
class SteppedScaleLine final : public ScaleBarStyle<ScaleLineImpl> {
public:
    OXAR_CLASS(SteppedScaleLine, CLSID_SteppedScaleLine);
    explicit SteppedScaleLine(IUnknown* outer);

private:
    void ApplyStyleDefaults() override;
    ElementList BuildBar(const Graduation& graduation) const override;
    void ReadOwnFields(StreamReader& in) override { in.Read(height_); }
    void WriteOwnFields(StreamWriter& out) const override { out.Write(height_); }
};

}  // namespace oxar::carto
