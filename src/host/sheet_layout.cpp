/*
 * Divides a sheet by cutting strips, each with a gap, off one rectangle that shrinks; what is left
 * is the map's box. The order decides the corners: title and footer are cut at full width, then
 * the column from the height between them. The footer is afterwards shortened to the map's width
 * and divided in turn. Lengths are checked along the way, so a layout that is returned has room
 * for what was asked.
 */
#include "host/sheet_layout.h"

#include <algorithm>

#include "host/failure.h"

namespace oxar::host {
namespace {

constexpr double kMargin = 20;
constexpr double kGap = 12;
constexpr double kTitleHeight = 26;
constexpr double kFooterHeight = 36;
constexpr double kColumnWidth = 140;
constexpr double kOverviewHeight = 84;
constexpr double kScaleTextWidth = 84;
constexpr double kWidestScaleBar = 320;
constexpr double kNarrowestScaleBar = 130;
constexpr double kSmallestSide = 40;

// Each cuts a strip, and the gap beside it, off `rest`.

WKSEnvelope CutTop(WKSEnvelope& rest, double height) {
    const WKSEnvelope strip{rest.XMin, rest.YMax - height, rest.XMax, rest.YMax};
    rest.YMax -= height + kGap;
    return strip;
}

WKSEnvelope CutBottom(WKSEnvelope& rest, double height) {
    const WKSEnvelope strip{rest.XMin, rest.YMin, rest.XMax, rest.YMin + height};
    rest.YMin += height + kGap;
    return strip;
}

WKSEnvelope CutRight(WKSEnvelope& rest, double width) {
    const WKSEnvelope strip{rest.XMax - width, rest.YMin, rest.XMax, rest.YMax};
    rest.XMax -= width + kGap;
    return strip;
}

void RequireRoom(double length, double least) {
    if (length < least) throw UsageError("--size is too small for the surrounds");
}

void LayOutColumn(WKSEnvelope column, const SurroundOptions& options, SheetLayout& layout) {
    if (options.overview) layout.overview = CutBottom(column, kOverviewHeight);
    if (options.magnifier) layout.magnifier = CutBottom(column, kColumnWidth);
    layout.legend = column;
    // With no legend to follow, the gap after the last strip may hang over the end. Overview and
    // magnifier take 84 + 12 + 140 + 12 = 248, so a column of 236 fits with -12 left.
    RequireRoom(column.Height(), options.legend ? kSmallestSide : -kGap);
}

void LayOutFooter(WKSEnvelope footer, const SurroundOptions& options, SheetLayout& layout) {
    if (options.north_arrow) layout.north_arrow = CutRight(footer, kFooterHeight);
    if (options.scale_text) layout.scale_text = CutRight(footer, kScaleTextWidth);
    RequireRoom(footer.Width(), options.scale_bar.empty() ? -kGap : kNarrowestScaleBar);
    footer.XMax = std::min(footer.XMax, footer.XMin + kWidestScaleBar);
    layout.scale_bar = footer;
}

}  // namespace

// Must add up the same strips that LayOutSheet cuts. A title and a legend need 40 + 152 = 192 in
// width and 40 + 38 = 78 in height.
WKSPoint RoomForSurrounds(const SurroundOptions& options) {
    if (!options.HasAny()) return {};
    const auto strip = [](bool wanted, double size) { return wanted ? size + kGap : 0; };
    return {2 * kMargin + strip(options.HasSideColumn(), kColumnWidth),
            2 * kMargin + strip(!options.title.empty(), kTitleHeight) + strip(options.HasFooter(), kFooterHeight)};
}

SheetLayout LayOutSheet(double width, double height, const SurroundOptions& options) {
    SheetLayout layout{.map = {0, 0, width, height}};
    if (!options.HasAny()) return layout;

    // A reference, so each cut below shrinks the map's own box.
    WKSEnvelope& rest = layout.map;
    rest.Expand(-kMargin, -kMargin);
    if (!options.title.empty()) layout.title = CutTop(rest, kTitleHeight);
    WKSEnvelope footer = options.HasFooter() ? CutBottom(rest, kFooterHeight) : WKSEnvelope{};
    if (options.HasSideColumn()) LayOutColumn(CutRight(rest, kColumnWidth), options, layout);
    // The footer was cut before the column, so it still reaches under it.
    footer.XMax = rest.XMax;
    if (options.HasFooter()) LayOutFooter(footer, options, layout);
    RequireRoom(std::min(rest.Width(), rest.Height()), kSmallestSide);
    return layout;
}

}  // namespace oxar::host
