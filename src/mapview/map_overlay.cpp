#include "mapview/map_overlay.h"

#include <algorithm>
#include <cmath>

#include "framework/device.h"
#include "mapview/overlay_layout.h"
#include "mapview/view_geometry.h"
#include "oxar/carto/map_admin.h"
#include "oxar/carto/map_time.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/graphics.h"
#include "platform/lamina/elements.h"
#include "platform/os/windows.h"
#include "platform/quire/map_queries.h"

namespace oxar::carto {
namespace {

ComPtr<IDisplayTransformation> TransformationOf(IDisplay* display) {
    return Get(display, &IDisplay::GetTransformation);
}

double DpiOf(IDisplay* display) {
    return Get(TransformationOf(display), &IDisplayTransformation::GetResolution);
}

/// Overlays stay upright on a turned map.
auto ScopedUpright(IDisplayTransformation* transformation) {
    const double rotation = Get(transformation, &IDisplayTransformation::GetRotation);
    if (rotation != 0) transformation->SetRotation(0);
    return ScopeExit([=] {
        if (rotation != 0) transformation->SetRotation(rotation);
    });
}

ComPtr<IEnvelope> ToMapEnvelope(RECT rect, IDisplayTransformation* transformation) {
    auto envelope = MakeEnvelope();
    transformation->TransformRect(envelope, &rect, TransformOption::DeviceToMap);
    return envelope;
}

BITMAP Describe(HBITMAP bitmap) {
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof section, &section);
    return section.dsBm;
}

/// A logo keeps the size that it has on the screen.
SIZE MeasureLogo(HBITMAP bitmap, IDisplay* display) {
    const double dpi = DpiOf(display);
    double reference = Get(TransformationOf(display), &IDisplayTransformation::GetReferenceResolution);
    if (!Supports<IScreenDisplay>(display) || reference == dpi || reference <= 0) reference = GetScreenDpi();
    const BITMAP logo = Describe(bitmap);
    const auto scaled = [&](LONG pixels) { return static_cast<LONG>(std::lround(pixels * (dpi / reference))); };
    return {scaled(logo.bmWidth), scaled(logo.bmHeight)};
}

OverlayFrameOffsets FrameOffsetsOf(IElement* element, double dpi) {
    const auto frame = As<IElementFrame>(element);
    const auto border = Get(frame, &IElementFrame::GetBorder);
    const double pixels_per_point = dpi / kPointsPerInch;
    OverlayFrameOffsets offsets;
    for (const auto& part : {border.As<IFrameOffsets>(), Get(frame, &IElementFrame::GetBackground).As<IFrameOffsets>(),
                             Get(frame, &IElementFrame::GetShadow).As<IFrameOffsets>()}) {
        offsets.horizontal =
            std::max(offsets.horizontal, Get(part, &IFrameOffsets::GetHorizontalOffset) * pixels_per_point);
        offsets.vertical = std::max(offsets.vertical, Get(part, &IFrameOffsets::GetVerticalOffset) * pixels_per_point);
    }
    const auto line = Get(border.As<ISymbolBorder>(), &ISymbolBorder::GetLineSymbol);
    offsets.border_width = Get(line, &ILineSymbol::GetWidth) * pixels_per_point;
    return offsets;
}

void PaintBitmap(HDC dc, const RECT& rect, HBITMAP bitmap) {
    const UniqueDc source(CreateCompatibleDC(nullptr));
    const ScopedSelection selection(source.get(), bitmap);
    const BITMAP logo = Describe(bitmap);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    if (logo.bmBitsPixel == 32) {
        constexpr BLENDFUNCTION kOver{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        AlphaBlend(dc, rect.left, rect.top, width, height, source.get(), 0, 0, logo.bmWidth, logo.bmHeight, kOver);
    } else {
        StretchBlt(dc, rect.left, rect.top, width, height, source.get(), 0, 0, logo.bmWidth, logo.bmHeight, SRCCOPY);
    }
}

}  // namespace

String CreditsTextOf(IMap* map) {
    return GetServiceLayerCredits(map, {}, false, u": ");
}

MapOverlay::MapOverlay() : formatter_(Create<IDynamicTextFormatter>(CLSID_DynamicTextFormatter)) {}

MapOverlay::~MapOverlay() {
    DeleteGlyphs();
}

void MapOverlay::SetElement(IElement* element, IMap* map, size_t index) {
    if (SameObject(element, element_)) return;
    element_ = element;
    dirty_ = VARIANT_TRUE;
    map_ = map;
    index_ = index;
    if (formatter_) formatter_->SetGraphicsContainer(As<IGraphicsContainer>(map));
}

void MapOverlay::SetTextElement(IElement* element) {
    text_element_ = element;
    dirty_ = VARIANT_TRUE;
}

void MapOverlay::SetLogo(OverlayMouseState state, UniqueBitmap bitmap) {
    logos_[static_cast<size_t>(state)] = std::move(bitmap);
    dirty_ = VARIANT_TRUE;
}

HBITMAP MapOverlay::ChooseBitmap(OverlayMouseState state) const {
    HBITMAP logo = logos_[static_cast<size_t>(state)].get();
    if (logo || state != OverlayMouseState::Normal) return logo;
    return FromOleHandle<HBITMAP>(Get(element_.As<IElementBitmap>(), &IElementBitmap::GetBitmap));
}

DrawGuard MapOverlay::MapDrawGuard() const {
    return Get(As<IActiveViewAdmin>(map_), &IActiveViewAdmin::GetDrawGuard);
}

bool MapOverlay::UsesTextElement() {
    if (!map_ || index_ > kTimeOverlay) return false;
    if (index_ == kTimeOverlay) {
        // This entry has no text element, so choosing it is how the time text hides.
        const auto time = As<IMapTimeDisplay>(map_);
        return !Get(time, &IMapTimeDisplay::HasTimeData) || !Get(time, &IMapTimeDisplay::GetTimeDisplaySwitch);
    }
    const auto switches = As<IMapPrivate>(map_);
    const bool on_page = Get(map_, &IMap::GetOutputSwitch);
    if (const auto text = text_element_.As<ITextElement>()) {
        const bool blank = on_page && Get(switches, &IMapPrivate::GetCreditsBlankSwitch);
        text->SetText(BString(blank ? String() : CreditsTextOf(map_)));
    }
    return on_page || Get(switches, &IMapPrivate::GetCreditsTextSwitch) || MapDrawGuard() == DrawGuard::Output;
}

void MapOverlay::FormatText(ITextElement* text) {
    formatted_text_ = Get(formatter_, &IDynamicTextFormatter::Format, Get(text, &ITextElement::GetText));
}

SIZE MapOverlay::MeasureOverlay(IElement* element, IDisplay* display) const {
    if (Supports<IPictureElement>(element)) return MeasureLogo(ChooseBitmap(mouse_state_), display);
    const auto text = As<ITextElement>(element);
    return text ? MeasureText(text, display) : SIZE{};
}

SIZE MapOverlay::MeasureText(ITextElement* text, IDisplay* display) const {
    const auto transformation = TransformationOf(display);
    const auto symbol = Get(text, &ITextElement::GetSymbol);
    if (!transformation || !symbol) return {};
    const auto points = [&](double length) { return Get(transformation, &IDisplayTransformation::ToPoints, length); };

    const auto upright = ScopedUpright(transformation);
    const WKSEnvelope view =
        BoundsOf(MapDrawGuard() == DrawGuard::Output ? ToMapEnvelope(ViewFrame(), transformation)
                                                     : Get(transformation, &IDisplayTransformation::GetVisibleBounds));
    TextLimits limits{points(view.Width()), points(view.Height())};
    if (limit_text_size_) limits = LimitTextSize(limits);

    symbol->SetText(formatted_text_);
    const double wrap_width = Get(transformation, &IDisplayTransformation::FromPoints, limits.width);
    const WKSEnvelope box = CalcParagraphEnvelope(symbol, wrap_width, display);
    if (box.IsEmpty() || view.IsEmpty()) return {};
    const auto pixels = [&](double length, double limit) {
        return static_cast<LONG>(std::ceil(std::min(points(length), limit) / kPointsPerInch * DpiOf(display))) + 1;
    };
    return {pixels(box.Width(), limits.width), pixels(box.Height(), limits.height)};
}

RECT MapOverlay::ViewFrame() const {
    if (MapDrawGuard() == DrawGuard::Output) return Get(As<IActiveViewAdmin>(map_), &IActiveViewAdmin::GetOutputFrame);
    const auto transformation = GetTransform(map_);
    if (!Get(map_, &IMap::GetOutputSwitch)) return Get(transformation, &IDisplayTransformation::GetDeviceFrame);
    const auto outline =
        RotateByDisplayRotation(transformation, Get(transformation, &IDisplayTransformation::GetVisibleBounds));
    return GeometryToDeviceRect(outline, transformation);
}

RECT MapOverlay::LayoutOverlay(IElement* element, IDisplay* display) const {
    if (!map_) return {};
    const double dpi = DpiOf(display);
    const RECT rect = PlaceOverlay(MeasureOverlay(element, display), GetAnchor(element), ViewFrame(), dpi,
                                   FrameOffsetsOf(element, dpi));
    const bool banded =
        Get(TransformationOf(display).As<ITransformationFrame>(), &ITransformationFrame::GetUseFrameShape);
    return banded ? IntoBand(rect, Get(As<IActiveViewAdmin>(map_), &IActiveViewAdmin::GetBandRectangle)) : rect;
}

void MapOverlay::DrawCredits(IDisplay* display) {
    if (!map_) return;
    const auto element = UsesTextElement() ? text_element_ : element_;
    if (!element) return;
    element->Activate(display);
    const ScopeExit deactivate([&] { element->Deactivate(); });
    if (Supports<ITextElement>(element)) {
        DrawText(element, display);
    } else if (Supports<IPictureElement>(element)) {
        DrawLogo(element, display);
    }
    if (MapDrawGuard() == DrawGuard::CachedDraw) device_rect_ = LayoutOverlay(element, display);
}

void MapOverlay::DrawText(IElement* element, IDisplay* display) {
    FormatText(As<ITextElement>(element));
    if (formatted_text_.IsEmpty()) return;
    const auto parser_holder = As<IDynamicTextParserProperty>(element);
    if (parser_holder) parser_holder->SetParser(formatter_);
    const ScopeExit take_parser_back([&] {
        if (parser_holder) parser_holder->SetParser(nullptr);
    });

    const RECT rect = LayoutOverlay(element, display);
    if (IsRectEmpty(&rect)) return;
    const auto transformation = TransformationOf(display);
    const auto upright = ScopedUpright(transformation);
    element->SetGeometry(ToMapEnvelope(rect, transformation));
    element->Draw(display, nullptr);
}

void MapOverlay::DrawLogo(IElement* element, IDisplay* display) const {
    HBITMAP bitmap = ChooseBitmap(mouse_state_);
    const OLE_HANDLE dc = Get(display, &IDisplay::GetDeviceContext);
    if (!bitmap || !dc) return;
    const RECT rect = LayoutOverlay(element, display);
    if (IsRectEmpty(&rect)) return;
    const auto screen = Get(As<IActiveView>(map_), &IActiveView::GetScreenDisplay);
    // The logo of the former mouse state must not show through.
    if (screen && MapDrawGuard() == DrawGuard::CachedDraw) screen->DrawCache(dc, kCompositeCache, &rect, &rect);
    PaintBitmap(FromOleHandle<HDC>(dc), rect, bitmap);
}

HRESULT MapOverlay::DrawDynamic(IDisplay* display, IDynamicDisplay* dynamic_display) {
    if (std::exchange(dirty_, VARIANT_FALSE)) RebuildGlyphs(dynamic_display);
    if (!visible_) return S_OK;

    const auto element = uses_text_element_ ? text_element_ : element_;
    device_rect_ = LayoutOverlay(element, display);
    const RECT frame = Get(TransformationOf(display), &IDisplayTransformation::GetDeviceFrame);
    const LONG x = (device_rect_.left + device_rect_.right) / 2;
    const LONG y_upward = frame.bottom - (device_rect_.top + device_rect_.bottom) / 2;
    const auto center = MakePoint({static_cast<double>(x), static_cast<double>(y_upward)});

    const auto attributes = As<IDynamicAttributes>(dynamic_display);
    const auto screen = As<IDynamicScreenDraw>(dynamic_display);
    const GlyphHandle logo_glyph = logo_glyphs_[static_cast<size_t>(mouse_state_)];
    if (!attributes || !screen) return S_OK;
    if (text_glyph_ != kNoGlyph) {
        attributes->SetFontGlyph(text_glyph_);
        screen->DrawScreenText(center, formatted_text_);
    } else if (logo_glyph != kNoGlyph) {
        attributes->SetMarkerGlyph(logo_glyph);
        screen->DrawScreenMarker(center);
    }
    return S_OK;
}

void MapOverlay::RebuildGlyphs(IDynamicDisplay* dynamic_display) {
    DeleteGlyphs();
    glyph_owner_ = As<IDynamicGlyphFactory>(dynamic_display);
    uses_text_element_ = UsesTextElement();
    if (const auto text = (uses_text_element_ ? text_element_ : element_).As<ITextElement>()) {
        text_glyph_ = Get(glyph_owner_, &IDynamicGlyphFactory::CreateTextGlyph, Get(text, &ITextElement::GetSymbol));
        FormatText(text);
        return;
    }
    const auto bitmaps = As<IDynamicBitmapGlyphs>(dynamic_display);
    for (size_t state = 0; state < kMouseStates; ++state) {
        if (HBITMAP logo = ChooseBitmap(static_cast<OverlayMouseState>(state))) {
            logo_glyphs_[state] =
                Get(bitmaps, &IDynamicBitmapGlyphs::CreateBitmapGlyph, 0, ToOleHandle(logo), VARIANT_TRUE, 0);
        }
    }
}

void MapOverlay::DeleteGlyphs() {
    const auto remove = [&](GlyphHandle& glyph) {
        if (glyph != kNoGlyph && glyph_owner_) glyph_owner_->DeleteGlyph(glyph);
        glyph = kNoGlyph;
    };
    remove(text_glyph_);
    std::ranges::for_each(logo_glyphs_, remove);
}

}  // namespace oxar::carto
