/*
 * Shapes text with Pango at a fixed size and scales the result to points for measuring and to
 * pixels for painting. The TextBlock constructor builds the layout and its metrics; Paint and
 * InkBox later read the layout along with the offset at which the text starts. MeasureText builds
 * a temporary TextBlock only for a text it does not remember, and AlignedBox turns metrics into a
 * box around the anchor, which Paint uses as well. Contexts and remembered metrics belong to one
 * thread each, so they need no lock.
 */
#include "suite/symbols/text_block.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "oxar/com/text.h"
#include "platform/os/graphics/graphics_library.h"
#include "suite/display/svg_text.h"
#include "suite/symbols/pen.h"

namespace oxar::suite {
namespace {

/// Every text is shaped at this one size and scaled when painted, so its proportions never depend on the device.
constexpr double kLayoutEm = 64;
// In layout units. Pango counts in int steps of 1/1024 unit, so this is about 1.02e9 steps and
// still fits into 32 bits; an unlimited wrap could overflow.
constexpr double kWidestWrap = 1e6;
/// Lets a text fit again into a box that was made from its own measured width.
constexpr double kWrapSlack = 0.05;
constexpr size_t kRememberedTexts = 8192;

struct ReleaseContext {
    void operator()(PangoContext* context) const { os::Text().g_object_unref(context); }
};
using ContextOwner = std::unique_ptr<PangoContext, ReleaseContext>;

ContextOwner MakeContext(PangoDirection direction) {
    ContextOwner context(os::Text().pango_font_map_create_context(os::Text().pango_cairo_font_map_get_default()));
    cairo_font_options_t* options = cairo_font_options_create();
    // With hinting, glyph widths would snap to the pixel grid at the layout size, and scaling
    // would carry that error into every other size.
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    os::Text().pango_cairo_context_set_font_options(context.get(), options);
    cairo_font_options_destroy(options);
    os::Text().pango_context_set_round_glyph_positions(context.get(), FALSE);
    os::Text().pango_context_set_base_dir(context.get(), direction);
    return context;
}

/// Fonts are loaded by the first text that a thread shapes; a map without text never pays for them.
PangoContext* Context(bool right_to_left) {
    // The base direction belongs to the context, which layouts share, so each direction has its
    // own context instead of one that is switched.
    thread_local const ContextOwner forwards = MakeContext(PANGO_DIRECTION_LTR);
    thread_local const ContextOwner backwards = MakeContext(PANGO_DIRECTION_RTL);
    return (right_to_left ? backwards : forwards).get();
}

void SetTypeface(PangoLayout* layout, const Typeface& typeface) {
    PangoFontDescription* font = os::Text().pango_font_description_new();
    os::Text().pango_font_description_set_family(font, ToUtf8(typeface.family).c_str());
    os::Text().pango_font_description_set_weight(font, typeface.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    os::Text().pango_font_description_set_style(font, typeface.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    // An absolute size is not multiplied by a font resolution, so the em is exactly 64 layout
    // units.
    os::Text().pango_font_description_set_absolute_size(font, kLayoutEm * PANGO_SCALE);
    os::Text().pango_layout_set_font_description(layout, font);
    os::Text().pango_font_description_free(font);
    if (!typeface.underlined) return;

    PangoAttrList* attributes = os::Text().pango_attr_list_new();
    // The list takes over the attribute, and the layout holds its own reference to the list, so
    // only this reference to the list is released here.
    os::Text().pango_attr_list_insert(attributes, os::Text().pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    os::Text().pango_layout_set_attributes(layout, attributes);
    os::Text().pango_attr_list_unref(attributes);
}

PangoAlignment ToPango(HorizontalAlignment alignment) {
    switch (alignment) {
        case HorizontalAlignment::Center: return PANGO_ALIGN_CENTER;
        case HorizontalAlignment::Right: return PANGO_ALIGN_RIGHT;
        default: return PANGO_ALIGN_LEFT;
    }
}

bool IsUsableSize(double size) {
    return std::isfinite(size) && size > 0;
}

/// Points for each layout unit.
double LayoutScale(const TextLook& look) {
    // At 12 points a layout unit is 12 / 64 = 0.1875 points. An unusable size gives 0, which makes
    // the metrics 0 and turns wrapping off.
    return IsUsableSize(look.size) ? look.size / kLayoutEm : 0;
}

// Writes each laid-out line as a text of its own, so the line breaks are Pango's. Positions stay
// in layout units because Paint has already scaled the context.
void WriteSvgLines(cairo_t* cairo, PangoLayout* layout, const TextLook& look, double left) {
    const std::string_view text = os::Text().pango_layout_get_text(layout);
    const std::string family = ToUtf8(look.typeface.family);
    const std::unique_ptr<PangoLayoutIter, decltype(os::TextFunctions::pango_layout_iter_free)> lines(
        os::Text().pango_layout_get_iter(layout), os::Text().pango_layout_iter_free);
    do {
        const PangoLayoutLine* const line = os::Text().pango_layout_iter_get_line_readonly(lines.get());
        PangoRectangle box;
        os::Text().pango_layout_iter_get_line_extents(lines.get(), nullptr, &box);
        const double baseline =
            os::Text().pango_units_to_double(os::Text().pango_layout_iter_get_baseline(lines.get()));
        WriteSvgText(cairo,
                     {.text = text.substr(static_cast<size_t>(line->start_index), static_cast<size_t>(line->length)),
                      .family = family,
                      .size = kLayoutEm,
                      .bold = look.typeface.bold,
                      .italic = look.typeface.italic,
                      .underlined = look.typeface.underlined,
                      .color = look.color.rgb,
                      .x = os::Text().pango_units_to_double(box.x) - left,
                      .y = baseline,
                      .width = os::Text().pango_units_to_double(box.width)});
    } while (os::Text().pango_layout_iter_next_line(lines.get()));
}

}  // namespace

void TextBlock::LayoutDeleter::operator()(PangoLayout* layout) const {
    os::Text().g_object_unref(layout);
}

// `look_` is declared before `layout_`, so the context can be chosen from it after `look` has been
// moved away.
TextBlock::TextBlock(TextLook look, std::u16string_view text, double wrap_width)
    : look_(std::move(look)), layout_(os::Text().pango_layout_new(Context(look_.right_to_left))) {
    PangoLayout* const layout = layout_.get();
    const double scale = LayoutScale(look_);
    SetTypeface(layout, look_.typeface);
    // Otherwise Pango would take the direction from the text's own letters instead of from the
    // context.
    os::Text().pango_layout_set_auto_dir(layout, FALSE);
    os::Text().pango_layout_set_alignment(layout, ToPango(look_.horizontal));
    if (wrap_width > 0 && scale > 0) {
        // A wrap of 120 points at size 12 becomes 120 / 0.1875 = 640 units, plus the slack.
        os::Text().pango_layout_set_width(
            layout, os::Text().pango_units_from_double(std::min(wrap_width / scale + kWrapSlack, kWidestWrap)));
    }
    os::Text().pango_layout_set_text(layout, ToUtf8(text).c_str(), -1);

    PangoRectangle box;
    os::Text().pango_layout_get_extents(layout, nullptr, &box);
    // Within a wrap width, centred or right-aligned lines need not start at 0: a line of 400 units
    // centred in 640 starts at 120. Painting takes this offset away again, as AlignedBox does the
    // aligning about the anchor.
    left_ = os::Text().pango_units_to_double(box.x);
    metrics_ = {os::Text().pango_units_to_double(box.width) * scale,
                os::Text().pango_units_to_double(box.height) * scale,
                os::Text().pango_units_to_double(os::Text().pango_layout_get_baseline(layout)) * scale};
}

WKSEnvelope TextBlock::InkBox() const {
    PangoRectangle ink;
    os::Text().pango_layout_get_extents(layout_.get(), &ink, nullptr);
    const auto points = [&](int units) { return os::Text().pango_units_to_double(units) * LayoutScale(look_); };
    WKSEnvelope box{points(ink.x), points(ink.y), points(ink.x + ink.width), points(ink.y + ink.height)};
    box.Move(-left_ * LayoutScale(look_), 0);
    return box;
}

void TextBlock::Paint(cairo_t* cairo, WKSPoint anchor, double scale) const {
    // A singular or non-finite matrix would put the context into an error state for good.
    constexpr double kSmallestEm = 0.01;
    constexpr double kLargestEm = 30000;
    const double em = look_.size * scale;
    // Written as a negated range so that a NaN em is turned away too; the sum is non-finite as
    // soon as one of its parts is.
    if (!(em > kSmallestEm && em < kLargestEm) || !std::isfinite(anchor.X + anchor.Y + look_.angle)) return;

    const SavedCairoState saved(cairo);
    const WKSEnvelope box = AlignedBox(look_, metrics_);
    // Points pass through these steps in reverse: layout units are scaled to pixels, shifted by
    // the aligned box, turned, then moved to the anchor. For 12 points at 2 pixels to the point
    // the em is 24 and the factor 24 / 64 = 0.375. Cairo turns clockwise when y runs downwards,
    // hence the minus.
    cairo_translate(cairo, anchor.X, anchor.Y);
    cairo_rotate(cairo, -ToRadians(look_.angle));
    cairo_translate(cairo, box.XMin * scale, box.YMin * scale);
    cairo_scale(cairo, em / kLayoutEm, em / kLayoutEm);
    cairo_set_antialias(cairo, CAIRO_ANTIALIAS_DEFAULT);
    cairo_new_path(cairo);
    if (look_.Halo() > 0) {
        cairo_move_to(cairo, -left_, 0);
        os::Text().pango_cairo_layout_path(cairo, layout_.get());
        SetSourceColor(cairo, look_.mask_color);
        // Half of a stroke falls outside the letter, so the width is doubled. A halo of 1.5 points
        // at size 12 gives 3 / 0.1875 = 16 units.
        cairo_set_line_width(cairo, 2 * look_.Halo() / LayoutScale(look_));
        cairo_set_line_join(cairo, CAIRO_LINE_JOIN_ROUND);
        cairo_stroke(cairo);
    }
    if (look_.color.is_null) return;
    if (AcceptsSvgText(cairo)) return WriteSvgLines(cairo, layout_.get(), look_, left_);
    SetSourceColor(cairo, look_.color);
    // Stroking the halo cleared the current point, so it is set again.
    cairo_move_to(cairo, -left_, 0);
    os::Text().pango_cairo_show_layout(cairo, layout_.get());
    cairo_new_path(cairo);
}

TextMetrics MeasureText(const TextLook& look, std::u16string_view text, double wrap_width) {
    if (!IsUsableSize(look.size)) return {};

    // Metrics are kept for a size of one point, so that a layout which tries many sizes shapes each text once.
    using Key = std::tuple<std::u16string, std::u16string, bool, bool, bool, double>;
    thread_local std::map<Key, TextMetrics> remembered;
    // A wrap of 120 at size 12 and one of 240 at size 24 both become 10, so the same text shares
    // one entry.
    const double unit_wrap = wrap_width > 0 ? wrap_width / look.size : 0;
    Key key(text, look.typeface.family, look.typeface.bold, look.typeface.italic, look.right_to_left, unit_wrap);
    auto entry = remembered.find(key);
    if (entry == remembered.end()) {
        if (remembered.size() >= kRememberedTexts) remembered.clear();
        TextLook unit_look = look;
        unit_look.size = 1;
        entry = remembered.emplace(std::move(key), TextBlock(unit_look, text, unit_wrap).Metrics()).first;
    }
    const TextMetrics& unit = entry->second;
    return {unit.width * look.size, unit.height * look.size, unit.baseline * look.size};
}

// Alignments not tested here leave the top left corner at the anchor. A text of 40 by 10 points
// with its baseline at 8, aligned to Center across and Baseline down, spans -20 to 20 and -8 to 2.
WKSEnvelope AlignedBox(const TextLook& look, const TextMetrics& metrics) {
    WKSEnvelope box{0, 0, metrics.width, metrics.height};
    if (look.horizontal == HorizontalAlignment::Center) box.Move(-metrics.width / 2, 0);
    if (look.horizontal == HorizontalAlignment::Right) box.Move(-metrics.width, 0);
    if (look.vertical == VerticalAlignment::Center) box.Move(0, -metrics.height / 2);
    if (look.vertical == VerticalAlignment::Baseline) box.Move(0, -metrics.baseline);
    if (look.vertical == VerticalAlignment::Bottom) box.Move(0, -metrics.height);
    return box;
}

// Positive degrees turn counterclockwise on a device with y downwards: at 90, a point 1 to the
// right lands 1 above the anchor. The corners come as bottom left, top left, top right and bottom
// right of the unturned box.
std::array<WKSPoint, 4> PlaceBox(const WKSEnvelope& box, WKSPoint anchor, double degrees, double scale) {
    const double cos = std::cos(ToRadians(degrees)) * scale;
    const double sin = std::sin(ToRadians(degrees)) * scale;
    const auto place = [&](double x, double y) {
        return WKSPoint{anchor.X + x * cos + y * sin, anchor.Y - x * sin + y * cos};
    };
    return {place(box.XMin, box.YMax), place(box.XMin, box.YMin), place(box.XMax, box.YMin), place(box.XMax, box.YMax)};
}

}  // namespace oxar::suite
