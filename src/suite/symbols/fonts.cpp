/*
 * Turns a typeface and a size into a standard font object and back. The size travels as a CY, a
 * fixed-point number with four decimals, so it can lose digits on the way.
 */
#include "suite/symbols/fonts.h"

#include <algorithm>

#include "oxar/com/properties.h"

namespace oxar::suite {
namespace {

/// Keeps the conversion defined for whatever size a damaged file may have held.
CY FontSizeOf(double points) {
    constexpr double kLargest = 1e12;
    return ToFontSize(points > 0 ? std::min(points, kLargest) : 0);
}

}  // namespace

HRESULT CopyFontOut(const Typeface& typeface, double size, IFontDisp** out) {
    OXAR_CLEAR_OUT(out);
    ComPtr<IFont> font;
    OXAR_RETURN_IF_FAILED(Create(CLSID_StdFont, font));
    font->SetName(BString(typeface.family));
    font->SetSize(FontSizeOf(size));
    font->SetBold(typeface.bold);
    font->SetItalic(typeface.italic);
    font->SetUnderline(typeface.underlined);
    return font.As<IFontDisp>().CopyTo(out);
}

HRESULT StoreFont(Typeface& typeface, double& size, IUnknown* font) {
    const auto source = As<IFont>(font);
    // An object that is no font is refused before the typeface or the size changes.
    if (!source) return E_INVALIDARG;
    typeface = {Get(source, &IFont::GetName).Text(), Get(source, &IFont::GetBold) != 0,
                Get(source, &IFont::GetItalic) != 0, Get(source, &IFont::GetUnderline) != 0};
    const CY font_size = Get(source, &IFont::GetSize);
    // Compares in the font's own units: a stored 8.123456 is replaced only if the font's size
    // differs from what 8.123456 converts to. A size of zero or less is ignored.
    if (font_size.int64 > 0 && font_size.int64 != FontSizeOf(size).int64) size = ToPoints(font_size);
    return S_OK;
}

}  // namespace oxar::suite
