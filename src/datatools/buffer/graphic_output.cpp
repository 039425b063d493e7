/*
 * Turns a run's buffers into filled polygon elements and works out their colours. FillRingColors
 * reads a ramp into a table, and StoreBufferGraphics takes such a table, picks a layer for each
 * ring and adds one element for each shape's buffer that isn't empty. One index picks both the
 * member layer and the colour, so the two stay in step. A short or empty table is valid input,
 * because BufferRingColor makes up what is missing.
 */
#include "datatools/buffer/graphic_output.h"

#include <array>
#include <cmath>
#include <random>

#include "oxar/com/errors.h"
#include "oxar/suite/symbol_helpers.h"

namespace oxar::carto {
namespace {

// OLE_COLOR keeps red in its lowest byte: 0x919C6F is red 0x6F, green 0x9C, blue 0x91.
struct RampEnds {
    OLE_COLOR from, to;
};

constexpr RampEnds kGraphicsRamp{0x919C6F, 0xEAEDE1};
constexpr RampEnds kFeatureClassRamp{0x315586, 0xD6E4EE};
constexpr OLE_COLOR kSingleBufferColor = MakeRgb(166, 195, 188);
constexpr OLE_COLOR kOutlineColor = MakeRgb(110, 110, 110);

constexpr int kFullChannel = 255;
/// How much one channel rises each time the rings have gone through the table.
constexpr double kShiftPerRound = 10;

OLE_COLOR RandomColor() {
    constexpr int kLargestDraw = 32767;
    std::random_device source;
    std::uniform_int_distribution draw(0, kLargestDraw);
    // Scales in whole numbers and drops the fraction: a draw of 16384 gives 127, and only 32767
    // gives 255.
    const auto channel = [&] { return static_cast<BYTE>(draw(source) * kFullChannel / kLargestDraw); };
    return MakeRgb(channel(), channel(), channel());
}

void AddBufferElement(IGeometry* shape, IGraphicsContainer& container, OLE_COLOR color) {
    const auto element = Create<IElement>(CLSID_PolygonElement);
    const auto filled = element.As<IFillShapeElement>();
    const auto symbol = Get(filled, &IFillShapeElement::GetSymbol);
    if (!symbol) return;
    symbol->SetColor(MakeColor(color));
    if (const auto outline = Get(symbol, &IFillSymbol::GetOutline)) {
        outline->SetColor(MakeColor(kOutlineColor));
        // The outline goes back into the symbol before the symbol goes back into the element, so
        // the colours arrive even if the getters hand out copies.
        symbol->SetOutline(outline);
    }
    filled->SetSymbol(symbol);
    element->SetGeometry(shape);
    container.AddElement(element, kOnTopOfElements);
}

void StoreRingGraphics(const ShapeList& rings, ILayer* layer, std::span<const OLE_COLOR> colors, size_t index) {
    const auto container = As<IGraphicsContainer>(layer);
    if (!container) return;
    for (const auto& ring : rings) {
        // The colour is asked for once per element: with a table a ring's elements match, without
        // one each gets its own random colour.
        if (!IsEmptyGeometry(ring)) AddBufferElement(ring, *container, BufferRingColor(colors, index));
    }
}

}  // namespace

ComPtr<IColorRamp> MakeDefaultColorRamp(bool for_graphics) {
    const RampEnds& ends = for_graphics ? kGraphicsRamp : kFeatureClassRamp;
    const auto from = MakeColor(ends.from), to = MakeColor(ends.to);
    auto ramp = Create<IColorRamp>(CLSID_TwoColorRamp);
    if (!ramp || !from || !to) return nullptr;
    ramp->SetFromColor(from);
    ramp->SetToColor(to);
    ramp->SetBlend(RampBlend::Perceptual);
    return ramp;
}

std::vector<OLE_COLOR> FillRingColors(size_t ring_count, IColorRamp* ramp) {
    if (ring_count == 1) return {kSingleBufferColor};
    std::vector<OLE_COLOR> colors;
    const auto count = static_cast<int32_t>(ring_count);
    if (!ramp || FAILED(ramp->SetSize(count)) || !Get(ramp, &IColorRamp::CreateRamp)) return colors;
    for (int32_t i = 0; i < count; ++i) {
        const auto color = Get(ramp, &IColorRamp::GetColor, i);
        // Stops instead of skipping, since a colour's position in the table is its ring's number.
        if (!color) break;
        colors.push_back(Get(color, &IColor::GetRgb));
    }
    return colors;
}

OLE_COLOR BufferRingColor(std::span<const OLE_COLOR> table, size_t ring) {
    if (table.empty()) return RandomColor();
    const OLE_COLOR base = table[ring % table.size()];
    if (ring < table.size()) return base;

    std::array channels{static_cast<BYTE>(base), static_cast<BYTE>(base >> 8), static_cast<BYTE>(base >> 16)};
    // With 4 colours, ring 6 starts from colour 2 and shifts channel 6 / 4 = 1, green, by 6 * 10 /
    // 4 = 15. A green of 250 wraps to 10.
    BYTE& shifted = channels[ring / table.size() % channels.size()];
    const double shift = static_cast<double>(ring) * kShiftPerRound / static_cast<double>(table.size());
    shifted = static_cast<BYTE>(std::fmod(shifted + shift, kFullChannel));
    return MakeRgb(channels[0], channels[1], channels[2]);
}

HRESULT StoreBufferGraphics(const BufferRun& run, ILayer* target, std::span<const OLE_COLOR> colors) {
    const auto members = As<ILayerMembers>(target);
    if (!members) return ReportError(E_FAIL, u"buffers need a graphics layer that can have members");
    const size_t ring_count = run.distances.ring_count;
    if (ring_count == 1) {
        StoreRingGraphics(run.buffers, target, colors, 0);
        return S_OK;
    }

    // Whole rings cover each other, so the largest goes lowest; bands are counted from the shape outward.
    const auto member_count = static_cast<size_t>(Get(members, &ILayerMembers::GetMemberCount));
    for (size_t place = 0; place < ring_count; ++place) {
        const size_t index = run.clip_rings && run.distances.ring_distance > 0 ? ring_count - 1 - place : place;
        // Goes on instead of ending, as a reversed order meets the high indexes first: with 3
        // rings and 2 members, place 0 is skipped, and places 1 and 2 go to members 1 and 0.
        if (index >= member_count) continue;
        const auto layer = Get(members, &ILayerMembers::GetMember, static_cast<int32_t>(index));
        StoreRingGraphics(run.BuffersAt(place), layer, colors, index);
    }
    return S_OK;
}

}  // namespace oxar::carto
