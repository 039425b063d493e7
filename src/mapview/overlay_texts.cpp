/// The map's own three overlays: credits, time text and provider logo.
#include <algorithm>
#include <span>

#include "map/map.h"
#include "mapview/map_overlay.h"
#include "oxar/com/ole.h"
#include "oxar/suite/geometry_helpers.h"
#include "oxar/suite/layer_options.h"
#include "oxar/suite/symbol_helpers.h"
#include "platform/kernos/settings.h"
#include "platform/quire/map_queries.h"
#include "resources/images.h"
#include "resources/texts.h"

namespace oxar::carto {
namespace {

/// The class of the one kind of service whose provider wants its logo shown.
constexpr CLSID kProviderService = ParseGuid("1CE3AC83-26E0-42CD-AF4D-213B72CEB864");

constexpr double kCreditsPoints = 8;
constexpr double kTimePoints = 14;
constexpr double kHaloPoints = 0.5;
constexpr OLE_COLOR kCreditsColor = MakeRgb(50, 50, 50);

/// The logo with its colours multiplied by their alpha, as blending wants them.
UniqueBitmap LoadCreditsImage(ImageId id) {
    UniqueBitmap bitmap = LoadImageBitmap(id);
    DIBSECTION section{};
    // Only 32-bit pixels carry an alpha. A bitmap of another depth, or one that failed to load, is
    // returned as it is.
    if (GetObjectW(bitmap.get(), sizeof section, &section) && section.dsBm.bmBitsPixel == 32) {
        const BITMAP& image = section.dsBm;
        for (RGBQUAD& pixel : std::span(static_cast<RGBQUAD*>(image.bmBits), image.bmWidth * image.bmHeight)) {
            // A colour of 200 under an alpha of 128 becomes 100. The pixels change in place, so a
            // second pass over the same bitmap would darken it again.
            for (BYTE* color : {&pixel.rgbBlue, &pixel.rgbGreen, &pixel.rgbRed})
                *color = *color * pixel.rgbReserved / 255;
        }
    }
    return bitmap;
}

/// Gives a visible entry that has no logo yet one for each mouse state, in their order.
void LoadLogos(MapOverlay& entry, std::initializer_list<ImageId> images) {
    // The normal logo stands for the whole set. A hidden entry loads nothing now and gets its
    // logos in the first build that finds it visible.
    if (!entry.IsVisible() || entry.ChooseBitmap(OverlayMouseState::Normal)) return;
    int state = 0;
    // The position in the list is the number of the mouse state, so a list of one image sets the
    // first state only.
    for (const ImageId image : images) entry.SetLogo(static_cast<OverlayMouseState>(state++), LoadCreditsImage(image));
}

ComPtr<IElement> MakeAnchoredElement(REFCLSID kind, IEnvelope* extent, oxarAnchorPointEnum anchor) {
    auto element = Create<IElement>(kind);
    if (element) element->SetGeometry(extent);
    if (const auto anchored = element.As<IElementAnchor>()) anchored->SetAnchor(anchor);
    return element;
}

// An object without the switch is left alone, so callers may pass symbols and elements alike.
void SwitchOffLayout(IUnknown* object) {
    if (const auto layout = As<ITextLayoutSwitch>(object)) layout->SetLayoutSwitch(VARIANT_FALSE);
}

/// A borderless text with a thin halo. `style` adjusts its symbol.
template <class Style>
ComPtr<IElement> MakeOverlayText(const String& content, IEnvelope* extent, oxarAnchorPointEnum anchor, Style style) {
    auto element = MakeAnchoredElement(CLSID_ParagraphTextElement, extent, anchor);
    const auto text = element.As<ITextElement>();
    const auto symbol = Get(text, &ITextElement::GetSymbol);
    // Without a symbol the element goes back with its extent and anchor, but with no text.
    if (!symbol) return element;

    style(symbol.Get());
    if (const auto mask = symbol.As<ISymbolMask>()) {
        mask->SetMaskStyle(MaskStyle::Halo);
        mask->SetMaskSize(kHaloPoints);
    }
    // The layout is switched off twice, here on the symbol and further down on the element that
    // holds it.
    SwitchOffLayout(symbol);
    text->SetSymbol(symbol);
    text->SetText(BString(content));
    if (const auto frame = element.As<IElementFrame>()) frame->SetBorder(nullptr);
    SwitchOffLayout(element);
    return element;
}

// The size and colour are set after the font, so they have the last word on the symbol. The
// alignment follows the reading direction, while the anchor stays at the bottom right in both
// cases.
ComPtr<IElement> MakeCreditsText(const String& credits, IEnvelope* extent) {
    auto element = MakeOverlayText(credits, extent, oxarAnchorBottomRight, [](ITextSymbol* symbol) {
        const auto font = Get(symbol, &ITextSymbol::GetFont);
        if (const auto face = font.As<IFont>()) face->SetName(BString(u"Terminal"));
        symbol->SetFont(font);
        symbol->SetSize(kCreditsPoints);
        symbol->SetColor(MakeColor(kCreditsColor));
    });
    if (const auto alignment = element.As<ITextAlignment>()) {
        alignment->SetHorizontalAlignment(OXARLocale::IsRightToLeft() ? HorizontalAlignment::Right
                                                                      : HorizontalAlignment::Left);
    }
    return element;
}

// The content is a tag for the time and not a time read here, so the element need not be rebuilt
// when the time changes. The prefix goes where reading starts: after the tag in a right-to-left
// locale.
ComPtr<IElement> MakeTimeText(IEnvelope* extent) {
    const String time = uR"(<dyn type="dataFrame" property="time" emptyStr=""/>)";
    const String prefix = LoadText(TextId::TimePrefix);
    return MakeOverlayText(OXARLocale::IsRightToLeft() ? time + prefix : prefix + time, extent, oxarAnchorTopCenter,
                           [](ITextSymbol* symbol) { symbol->SetSize(kTimePoints); });
}

// The service is recognised by the class identifier that it persists under, so a renamed layer
// still counts.
bool IsProviderLayer(ILayer* layer) {
    const auto service = Get(As<IServiceLayer>(layer), &IServiceLayer::GetService).As<IPersistStream>();
    return Get(service, &IPersist::GetClassID) == kProviderService;
}

}  // namespace

// Builds the three entries on the first call that needs them. Later calls keep the elements and
// only bring the visibility, the logos and the screen display up to date. `force` builds them even
// when there is nothing to show yet.
void Map::BuildMapOverlayTexts(bool force) {
    const String credits = CreditsTextOf(AsMap());
    const bool provider_in_view = HasProviderLayerInView();
    auto& entries = overlays_.list;

    // SetOverlay fills the list up to the index it is given, so a list that reaches the provider's
    // place has the other entries as well.
    if (entries.size() <= kProviderOverlay) {
        if (!force && credits.empty() && !provider_in_view && !time_.show_text) return;
        const auto extent = GetOutputExtent(AsMap());
        SetOverlay(kCreditsOverlay, MakeAnchoredElement(CLSID_PictureElement, extent, oxarAnchorBottomRight));
        SetOverlay(kTimeOverlay, MakeTimeText(extent));
        // On failure the visibility and the screen display stay as they were, and the entries used
        // below are not touched.
        if (FAILED(SetOverlay(kProviderOverlay,
                              MakeAnchoredElement(CLSID_PictureElement, extent, oxarAnchorBottomLeft)))) {
            return;
        }
        // The credits entry holds both a picture element and this text element.
        entries[kCreditsOverlay]->SetTextElement(MakeCreditsText(credits, extent));
        entries[kTimeOverlay]->LiftTextSizeLimit();
    }

    // `hide_credits` takes away the provider's logo along with the credits, but not the time text.
    entries[kCreditsOverlay]->SetVisible(ToVariantBool(!credits.empty() && !overlays_.hide_credits));
    entries[kTimeOverlay]->SetVisible(ToVariantBool(time_.show_text));
    entries[kProviderOverlay]->SetVisible(ToVariantBool(provider_in_view && !overlays_.hide_credits));
    // Logos come after the visibility, because LoadLogos passes over hidden entries.
    LoadLogos(*entries[kProviderOverlay], {ImageId::ProviderLogo});
    LoadLogos(*entries[kCreditsOverlay], {ImageId::CreditsNormal, ImageId::CreditsHot, ImageId::CreditsPressed});

    if (const auto screen = display_.screen.As<IScreenDisplayOverlays>()) {
        screen->SetOverlaysCallback(this);
        // HasOverlayContent reads the visibility set above, so this must stay last. The screen
        // draws no overlays while the map's output switch is on.
        screen->SetDrawOverlays(ToVariantBool(!Get(AsMap(), &IMap::GetOutputSwitch) && HasOverlayContent()));
    }
}

bool Map::HasProviderLayerInView() {
    LayerList services;
    FindMatchingLayers(AsMap(), IServiceLayer::kIid, true, true, false, services, true);
    // The class is tested first, so extents are compared for the provider's layers only. One layer
    // whose area of interest meets the output extent is enough.
    return std::ranges::any_of(services, [&](ILayer* layer) {
        return IsProviderLayer(layer) &&
               BoundsOf(Get(layer, &ILayer::GetAreaOfInterest)).Intersects(BoundsOf(GetOutputExtent(AsMap())));
    });
}

HRESULT Map::GetServiceLayerCreditsText(BSTR text, BSTR* credits) {
    if (!credits) return E_POINTER;
    return CopyOut(GetServiceLayerCredits(AsMap(), View(text), false, u": "), credits);
}

// A failure is both left as error information and returned. Without a blender the answer is S_OK.
HRESULT Map::ReportBlenderError() {
    const HRESULT result = display_.blender ? display_.blender->GetLastResult() : S_OK;
    if (FAILED(result)) {
        ErrorCollectionHelper errors(LoadText(TextId::BlenderErrorTitle));
        errors.AddError(result, LoadText(TextId::BlenderOutOfMemory));
        errors.SetErrorInfo();
    }
    return result;
}

}  // namespace oxar::carto
