#pragma once

#include <array>

#include "framework/unknown.h"
#include "map/view_state.h"
#include "oxar/carto/map.h"
#include "oxar/suite/dynamic_text.h"
#include "platform/kernos/string.h"
#include "platform/os/gdi.h"

namespace oxar::carto {

// The map's own entries of its overlay list.
inline constexpr size_t kCreditsOverlay = 0;
inline constexpr size_t kTimeOverlay = 1;
inline constexpr size_t kProviderOverlay = 2;

/// The credits of the map's service layers, as the overlay shows them.
String CreditsTextOf(IMap* map);

/// One entry of a map's overlay list: a text or a logo, at one of nine places of the view.
class MapOverlay final : public Implements<Unknown, IDynamicDrawing> {
public:
    OXAR_CLASS_NAME(MapOverlay);

    MapOverlay();
    ~MapOverlay() override;

    IElement* Element() const { return element_; }
    /// Also tells the entry its map, which it does not count, and its place in the list.
    void SetElement(IElement* element, IMap* map, size_t index);
    /// What stands in for the element on paper.
    void SetTextElement(IElement* element);
    void SetLogo(OverlayMouseState state, UniqueBitmap bitmap);
    void LiftTextSizeLimit() { limit_text_size_ = false; }

    VARIANT_BOOL IsVisible() const { return visible_; }
    void SetVisible(VARIANT_BOOL visible) { visible_ = visible; }
    OverlayMouseState MouseState() const { return mouse_state_; }
    void SetMouseState(OverlayMouseState state) { mouse_state_ = state; }

    /// Where the entry was last laid out on the screen.
    const RECT& DeviceRect() const { return device_rect_; }
    /// The handle stays the entry's, or its element's; null when there is none.
    HBITMAP ChooseBitmap(OverlayMouseState state) const;

    void DrawCredits(IDisplay* display);

    HRESULT DrawDynamic(IDisplay* display, IDynamicDisplay* dynamic_display) override;
    HRESULT GetDirty(VARIANT_BOOL* dirty) override { return CopyOut(dirty_, dirty); }
    HRESULT SetDirty(VARIANT_BOOL dirty) override { return Store(dirty_, dirty); }

private:
    static constexpr size_t kMouseStates = 3;

    /// Also brings the credits text up to date.
    bool UsesTextElement();
    DrawGuard MapDrawGuard() const;
    void FormatText(ITextElement* text);

    SIZE MeasureOverlay(IElement* element, IDisplay* display) const;
    SIZE MeasureText(ITextElement* text, IDisplay* display) const;
    RECT ViewFrame() const;
    RECT LayoutOverlay(IElement* element, IDisplay* display) const;

    void DrawText(IElement* element, IDisplay* display);
    void DrawLogo(IElement* element, IDisplay* display) const;
    void RebuildGlyphs(IDynamicDisplay* dynamic_display);
    void DeleteGlyphs();

    IMap* map_ = nullptr;
    size_t index_ = 0;
    ComPtr<IElement> element_;
    ComPtr<IElement> text_element_;
    std::array<UniqueBitmap, kMouseStates> logos_;
    ComPtr<IDynamicTextFormatter> formatter_;
    BString formatted_text_;

    VARIANT_BOOL visible_ = VARIANT_FALSE;
    OverlayMouseState mouse_state_ = OverlayMouseState::Normal;
    RECT device_rect_{};
    bool limit_text_size_ = true;

    VARIANT_BOOL dirty_ = VARIANT_TRUE;  ///< The glyphs must be made again.
    bool uses_text_element_ = false;     ///< The choice that they were made for.
    ComPtr<IDynamicGlyphFactory> glyph_owner_;
    std::array<GlyphHandle, kMouseStates> logo_glyphs_{};
    GlyphHandle text_glyph_ = kNoGlyph;
};

}  // namespace oxar::carto
