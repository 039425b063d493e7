/// What symbols look like, as plain values. Sizes are in points, angles in degrees counter-clockwise.
///
/// Each record lists its fields once, in `Describe`, for both its stream form and its XML form.
#pragma once

#include <optional>
#include <string>

#include "oxar/suite/symbol_helpers.h"

namespace oxar::suite {

struct Color {
    OLE_COLOR rgb = kBlack;
    bool is_null = false;

    void Describe(auto& field) {
        field(u"RGB", rgb);
        field(u"IsNull", is_null);
    }
};

inline constexpr Color kNoColor{kBlack, true};

struct LineLook {
    Color color;
    double width = 1;

    void Describe(auto& field) {
        field(u"Color", color);
        field(u"Width", width);
    }
};

struct FillLook {
    Color color;
    FillStyle style = FillStyle::Solid;
    std::optional<LineLook> outline = LineLook{};

    void Describe(auto& field) {
        field(u"Color", color);
        field(u"Style", style, FillStyle::Hollow);
        field(u"Outline", outline);
    }
};

/// A font without its size. A family that is not installed gives way to the system's nearest one.
struct Typeface {
    std::u16string family = u"Liberation Sans";
    bool bold = false;
    bool italic = false;
    bool underlined = false;

    void Describe(auto& field) {
        field(u"Family", family);
        field(u"Bold", bold);
        field(u"Italic", italic);
        field(u"Underlined", underlined);
    }
};

struct Glyph {
    Typeface typeface;
    int32_t code = 'A';

    void Describe(auto& field) {
        field(u"Font", typeface);
        field(u"Code", code);
    }
};

struct MarkerLook {
    Color color;
    double size = 8;
    double angle = 0;
    MarkerStyle style = MarkerStyle::Circle;
    bool outlined = false;
    LineLook outline{};
    std::optional<Glyph> glyph{};  ///< Drawn in place of the style's shape.

    void Describe(auto& field) {
        field(u"Color", color);
        field(u"Size", size);
        field(u"Angle", angle);
        field(u"Style", style, MarkerStyle::Diamond);
        field(u"Outlined", outlined);
        field(u"Outline", outline);
        field(u"Glyph", glyph);
    }
};

struct TextLook {
    Typeface typeface;
    double size = 10;
    Color color;
    double angle = 0;
    HorizontalAlignment horizontal = HorizontalAlignment::Center;
    VerticalAlignment vertical = VerticalAlignment::Baseline;
    bool right_to_left = false;
    MaskStyle mask = MaskStyle::None;
    double mask_size = 1;
    Color mask_color{kWhite};

    /// How far the halo reaches beyond the letters.
    double Halo() const { return mask == MaskStyle::Halo && !mask_color.is_null && mask_size > 0 ? mask_size : 0; }

    void Describe(auto& field) {
        field(u"Font", typeface);
        field(u"Size", size);
        field(u"Color", color);
        field(u"Angle", angle);
        field(u"HorizontalAlignment", horizontal, HorizontalAlignment::Right);
        field(u"VerticalAlignment", vertical, VerticalAlignment::Bottom);
        field(u"RightToLeft", right_to_left);
        field(u"MaskStyle", mask, MaskStyle::Halo);
        field(u"MaskSize", mask_size);
        field(u"MaskColor", mask_color);
    }
};

}  // namespace oxar::suite
