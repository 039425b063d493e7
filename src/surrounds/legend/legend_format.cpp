/*
 * Creates, scales, saves and loads the settings for a legend's look. Save and Load both go through
 * VisitFields, so they handle the shared fields in one order, and the fixed frame size follows
 * only from version 2 on. The title symbol is aligned to the bottom both when it is first made and
 * when it is replaced.
 */
#include "surrounds/legend/legend_format.h"

#include "surrounds/map_surround.h"

namespace oxar::carto {
namespace {

constexpr double kTitleSize = 14;
constexpr int16_t kVersionWithFixedFrame = 2;
// Allows for everything but the title symbol and the two patches, whose sizes are added
// separately. Further plain fields must still fit in it.
constexpr uint32_t kOwnStreamSize = 256;

ComPtr<ITextSymbol> MakeTitleSymbol() {
    const auto symbol = Create<ITextSymbol>(CLSID_TextSymbol);
    if (!symbol) return nullptr;
    if (const auto font = Get(symbol, &ITextSymbol::GetFont).As<IFont>()) {
        font->SetBold(TRUE);
        // The font is handed back so that bold takes effect even if GetFont gave out a copy.
        symbol->SetFont(font.As<IFontDisp>());
    }
    symbol->SetSize(kTitleSize);
    symbol->SetHorizontalAlignment(HorizontalAlignment::Center);
    symbol->SetVerticalAlignment(VerticalAlignment::Bottom);
    return symbol;
}

}  // namespace

LegendFormat::LegendFormat(IUnknown* outer)
    : Implements(outer),
      title_symbol_(MakeTitleSymbol()),
      area_patch_(Create<IAreaPatch>(CLSID_AreaPatch)),
      line_patch_(Create<ILinePatch>(CLSID_LinePatch)) {}

HRESULT LegendFormat::SetTitleSymbol(ITextSymbol* symbol) {
    if (!symbol) return E_INVALIDARG;
    // Aligning the clone leaves the caller's symbol as it was, and later changes to that symbol do
    // not reach the format.
    title_symbol_ = CloneOf(symbol);
    if (title_symbol_) title_symbol_->SetVerticalAlignment(VerticalAlignment::Bottom);
    return S_OK;
}

HRESULT LegendFormat::ScaleBy(double sx, double sy) {
    if (title_symbol_) title_symbol_->SetSize(Get(title_symbol_, &ITextSymbol::GetSize) * sy);
    // The gap runs vertically for a title above or below the items, and horizontally otherwise.
    // Scaled by 2 and 3, a gap of 8 becomes 24 above the items but 16 beside them.
    gaps_.title *= title_position_ == TitlePosition::Above || title_position_ == TitlePosition::Below ? sy : sx;
    for (double* length : {&gaps_.items, &gaps_.name, &gaps_.heading, &gaps_.groups, &gaps_.rows, &patch_height_})
        *length *= sy;
    for (double* length : {&gaps_.columns, &gaps_.description, &gaps_.label, &patch_width_}) *length *= sx;
    return S_OK;
}

// The order of these calls is the layout of the stream, so moving or adding a field here would
// make saved streams unreadable.
template <class Visit>
void LegendFormat::VisitFields(Visit visit) {
    visit(show_title_, title_symbol_, title_position_);
    visit(gaps_.title, gaps_.items, gaps_.columns, gaps_.name, gaps_.heading, gaps_.groups, gaps_.description,
          gaps_.rows, gaps_.label);
    visit(patch_width_, patch_height_, area_patch_, line_patch_, layout_switch_);
}

HRESULT LegendFormat::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    const int16_t version = WriteSurroundVersion(out, {1, 1, 1, 1, 1, 2});
    VisitFields([&](const auto&... fields) { out.Write(fields...); });
    // The version actually written decides, since Load uses that number to tell whether the frame
    // size follows.
    if (version >= kVersionWithFixedFrame) out.Write(frame_width_, frame_height_);
    return out.Result();
}

HRESULT LegendFormat::Load(IStream* stream) {
    StreamReader in(stream);
    const int16_t version = ReadVersionUpTo(in, kVersionWithFixedFrame);
    VisitFields([&](auto&... fields) { in.Read(fields...); });
    if (version >= kVersionWithFixedFrame) {
        in.Read(frame_width_, frame_height_);
    } else if (in.Ok()) {
        // An older stream has no frame size, so one set before loading must not linger. After a
        // failed read the fields are left as they are.
        frame_width_ = frame_height_ = 0;
    }
    return in.Result();
}

HRESULT LegendFormat::GetSizeMax(uint64_t* size) {
    return CopyOut(kOwnStreamSize + SizeMaxOf(title_symbol_) + SizeMaxOf(area_patch_) + SizeMaxOf(line_patch_), size);
}

}  // namespace oxar::carto
