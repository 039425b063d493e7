/// Colours and simple symbols from plain values. Each function answers null when the class cannot be created.
#pragma once

#include <optional>

#include "oxar/com/runtime.h"
#include "oxar/suite/symbols.h"

namespace oxar {

constexpr OLE_COLOR MakeRgb(BYTE red, BYTE green, BYTE blue) {
    return OLE_COLOR{red} | OLE_COLOR{green} << 8 | OLE_COLOR{blue} << 16;
}

inline constexpr OLE_COLOR kBlack = MakeRgb(0, 0, 0);
inline constexpr OLE_COLOR kWhite = MakeRgb(255, 255, 255);

/// No value gives the null colour, which paints nothing.
inline ComPtr<IColor> MakeColor(std::optional<OLE_COLOR> rgb) {
    auto color = Create<IColor>(CLSID_RgbColor);
    if (!color) return nullptr;
    color->SetRgb(rgb.value_or(kBlack));
    color->SetNullColor(ToVariantBool(!rgb));
    return color;
}

/// No value for a missing or null colour.
inline std::optional<OLE_COLOR> RgbOf(IColor* color) {
    OLE_COLOR rgb = kBlack;
    VARIANT_BOOL is_null = VARIANT_FALSE;
    if (!color || FAILED(color->GetRgb(&rgb)) || FAILED(color->GetNullColor(&is_null)) || is_null) return std::nullopt;
    return rgb;
}

inline ComPtr<ISimpleLineSymbol> MakeLineSymbol(std::optional<OLE_COLOR> color, double width) {
    auto symbol = Create<ISimpleLineSymbol>(CLSID_SimpleLineSymbol);
    if (!symbol) return nullptr;
    symbol->SetColor(MakeColor(color));
    symbol->SetWidth(width);
    return symbol;
}

inline ComPtr<ISimpleFillSymbol> MakeFillSymbol(std::optional<OLE_COLOR> color,
                                                std::optional<OLE_COLOR> outline = std::nullopt,
                                                double outline_width = 1) {
    auto symbol = Create<ISimpleFillSymbol>(CLSID_SimpleFillSymbol);
    if (!symbol) return nullptr;
    symbol->SetColor(MakeColor(color));
    symbol->SetOutline(outline ? MakeLineSymbol(outline, outline_width) : nullptr);
    return symbol;
}

/// A dot.
inline ComPtr<ISimpleMarkerSymbol> MakeMarkerSymbol(std::optional<OLE_COLOR> color, double size,
                                                    std::optional<OLE_COLOR> outline = std::nullopt,
                                                    double outline_width = 1) {
    auto symbol = Create<ISimpleMarkerSymbol>(CLSID_SimpleMarkerSymbol);
    if (!symbol) return nullptr;
    symbol->SetColor(MakeColor(color));
    symbol->SetSize(size);
    symbol->SetOutlined(ToVariantBool(outline.has_value()));
    symbol->SetOutlineColor(MakeColor(outline));
    symbol->SetOutlineSize(outline_width);
    return symbol;
}

/// Text in the default font, with a white halo of `halo` points when that is above 0.
inline ComPtr<ITextSymbol> MakeTextSymbol(OLE_COLOR color, double size, double halo = 0) {
    auto symbol = Create<ITextSymbol>(CLSID_TextSymbol);
    if (!symbol) return nullptr;
    symbol->SetColor(MakeColor(color));
    symbol->SetSize(size);
    if (const auto mask = symbol.As<ISymbolMask>(); mask && halo > 0) {
        mask->SetMaskStyle(MaskStyle::Halo);
        mask->SetMaskSize(halo);
    }
    return symbol;
}

}  // namespace oxar
