// Text, through Pango. Pango and Fontconfig start with the first layout, not before.

#include "oxar/com/text.h"
#include "platform/os/graphics/device_context.h"
#include "platform/os/graphics/graphics_library.h"

using namespace oxar;
using namespace oxar::os;

namespace {

using Layout = UniqueHandle<PangoLayout*, ReleaseObject>;

std::string FamilyOf(const LOGFONTW& font) {
    // The view is bounded by the array, as a name may fill it without a closing null.
    const std::u16string_view name(font.lfFaceName, std::size(font.lfFaceName));
    const std::string family = ToUtf8(name.substr(0, name.find(u'\0')));
    return family.empty() ? "Sans" : family;
}

/// The em in device pixels.
double EmOf(const LOGFONTW& font) {
    constexpr double kEmPerLine = 0.85;
    constexpr double kDefaultEm = 13;
    // A negative height is the em itself, a positive one the height of a line: -20 gives 20, and
    // 20 gives 17.
    return font.lfHeight == 0 ? kDefaultEm : font.lfHeight < 0 ? -1.0 * font.lfHeight : font.lfHeight * kEmPerLine;
}

// The layout keeps its own copy of the description and its own reference to the attributes, so
// both handles may release theirs on return.
void SetFont(PangoLayout* layout, const LOGFONTW& font) {
    const std::string family = FamilyOf(font);
    const double em = EmOf(font);

    const UniqueHandle<PangoFontDescription*, FreeFontDescription> description(Text().pango_font_description_new());
    Text().pango_font_description_set_family(description.get(), family.c_str());
    // An absolute size is in device units, so Pango does not scale it by a resolution as it does
    // with points.
    Text().pango_font_description_set_absolute_size(description.get(), em * PANGO_SCALE);
    // There are two weights only: all above FW_NORMAL, FW_MEDIUM included, is bold.
    Text().pango_font_description_set_weight(description.get(),
                                             font.lfWeight > FW_NORMAL ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    Text().pango_font_description_set_style(description.get(), font.lfItalic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    Text().pango_layout_set_font_description(layout, description.get());

    // The list takes over each attribute that is inserted, so only the list itself is released. It
    // is set even when empty.
    const UniqueHandle<PangoAttrList*, ReleaseAttributes> lines(Text().pango_attr_list_new());
    if (font.lfUnderline)
        Text().pango_attr_list_insert(lines.get(), Text().pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (font.lfStrikeOut) Text().pango_attr_list_insert(lines.get(), Text().pango_attr_strikethrough_new(TRUE));
    Text().pango_layout_set_attributes(layout, lines.get());
}

Layout LayOut(cairo_t* cairo, const LOGFONTW& font, std::u16string_view text, int width, UINT format) {
    Layout layout(Text().pango_cairo_create_layout(cairo));
    SetFont(layout.get(), font);
    Text().pango_layout_set_text(layout.get(), ToUtf8(text).c_str(), -1);
    Text().pango_layout_set_single_paragraph_mode(layout.get(), (format & DT_SINGLELINE) != 0);
    // Only text that may wrap gets a width. Otherwise lines end just at line breaks, and the
    // alignment set below works within the longest line while Place moves the whole block.
    if ((format & (DT_WORDBREAK | DT_SINGLELINE)) == DT_WORDBREAK)
        Text().pango_layout_set_width(layout.get(), Text().pango_units_from_double(width));
    if ((format & DT_CENTER) != 0) Text().pango_layout_set_alignment(layout.get(), PANGO_ALIGN_CENTER);
    if ((format & DT_RIGHT) != 0) Text().pango_layout_set_alignment(layout.get(), PANGO_ALIGN_RIGHT);
    return layout;
}

/// Where text of the given size lies in its frame. Only a single line can be moved down.
RECT Place(SIZE size, const RECT& frame, UINT format) {
    // Negative when the text is wider than its frame, so centred text then sticks out on both
    // sides. In a frame of 100, text 60 wide starts at 20 when centred and at 40 when set right;
    // DT_CENTER wins if both are given.
    const LONG spare_width = frame.right - frame.left - size.cx;
    const LONG spare_height = (format & DT_SINGLELINE) != 0 ? frame.bottom - frame.top - size.cy : 0;
    const LONG left = frame.left + ((format & DT_CENTER) != 0  ? spare_width / 2
                                    : (format & DT_RIGHT) != 0 ? spare_width
                                                               : 0);
    const LONG top = frame.top + ((format & DT_VCENTER) != 0  ? spare_height / 2
                                  : (format & DT_BOTTOM) != 0 ? spare_height
                                                              : 0);
    return {left, top, left + size.cx, top + size.cy};
}

/// Hands each line of the layout, whose top left corner lies at `left`, `top`, to the device's writer of text.
void WriteLines(const DeviceContext& context, cairo_t* cairo, PangoLayout* layout, double left, double top) {
    const LOGFONTW& font = context.state.font->description;
    const std::string family = FamilyOf(font);
    // This is the layout's own UTF-8 text, and the indices of a line are byte offsets into it. The
    // writer gets views into it and into `family`, so it must copy what it wants to keep after the
    // call.
    const std::string_view text = Text().pango_layout_get_text(layout);
    const UniqueHandle<PangoLayoutIter*, FreeLayoutIter> lines(Text().pango_layout_get_iter(layout));
    const auto pixels = [](int units) { return Text().pango_units_to_double(units); };
    // Even an empty text has one line, so the body may run before the first step.
    do {
        const PangoLayoutLine* const line = Text().pango_layout_iter_get_line_readonly(lines.get());
        PangoRectangle box;
        // Asks for the logical box, which counts blanks and the full line height, and not for the
        // inked part.
        Text().pango_layout_iter_get_line_extents(lines.get(), nullptr, &box);
        context.device.on_text(
            cairo, {.text = text.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)),
                    .family = family,
                    .size = EmOf(font),
                    .bold = font.lfWeight > FW_NORMAL,
                    .italic = font.lfItalic != 0,
                    .underlined = font.lfUnderline != 0,
                    .struck_out = font.lfStrikeOut != 0,
                    .color = context.state.text_color,
                    .x = left + pixels(box.x),
                    .y = top + pixels(Text().pango_layout_iter_get_baseline(lines.get())),
                    .width = pixels(box.width)});
    } while (Text().pango_layout_iter_next_line(lines.get()));
}

}  // namespace

HFONT CreateFontIndirectW(const LOGFONTW* description) {
    if (!description) return nullptr;
    const auto font = std::make_shared<LogicalFont>();
    font->description = *description;
    return static_cast<HFONT>(OpenHandle(font));
}

// Lays the text out, measures it, places it in the frame, then fills the background and draws.
// Returns 0 if the context, text or rectangle is missing.
int DrawTextW(HDC dc, const WCHAR* text, int length, RECT* rect, UINT format) {
    const auto context = Find<DeviceContext>(dc);
    if (!context || !text || !rect) return 0;
    const DeviceContext::State& state = context->state;
    const Painting painting(*context);
    // A negative length means that the text ends with a null.
    const auto characters =
        length < 0 ? std::u16string_view(text) : std::u16string_view(text, static_cast<size_t>(length));
    const Layout layout = LayOut(painting, state.font->description, characters, rect->right - rect->left, format);
    PangoRectangle extent;
    Text().pango_layout_get_pixel_extents(layout.get(), nullptr, &extent);
    // Only measures: the rectangle keeps its top left corner and takes the size of the text, and
    // nothing is drawn.
    if ((format & DT_CALCRECT) != 0) {
        *rect = Place({extent.width, extent.height}, *rect, DT_LEFT);
        return extent.height;
    }

    // Set before the background is filled, so that the frame bounds it as well as the text.
    if ((format & DT_NOCLIP) == 0) {
        painting.AddRectangle(*rect);
        Graphics().cairo_clip(painting);
    }
    const RECT box = Place({extent.width, extent.height}, *rect, format);
    // The background covers the box of the text, not the whole frame.
    if (state.background_mode == OPAQUE) {
        painting.AddRectangle(box);
        SetSourceColor(painting, state.background_color);
        Graphics().cairo_fill(painting);
    }
    // A device with a writer of its own gets the lines as text instead of drawn glyphs. In both
    // cases `extent.x` is taken off, because a wrapped layout already shifts its lines: 60 wide,
    // centred in 100, it has an `extent.x` of 20 and `box.left` is 20 too, so without this the
    // text would move twice.
    if (context->device.on_text) {
        WriteLines(*context, painting, layout.get(), box.left - extent.x, box.top);
    } else {
        SetSourceColor(painting, state.text_color);
        Graphics().cairo_move_to(painting, box.left - extent.x, box.top);
        Text().pango_cairo_show_layout(painting, layout.get());
    }
    // Drops the current point that cairo_move_to set, so that it does not become part of a later
    // path.
    Graphics().cairo_new_path(painting);
    return box.bottom - rect->top;
}
