/*
 * Reads a list of typed values from a stream and writes the same list back without interpreting
 * them. The types and order of the initial list are the stream format, so changing an entry's type
 * or place breaks the reading of stored scale bars.
 */
#include "surrounds/legacy_scalebar.h"

namespace oxar::carto {
namespace {

constexpr int16_t kVersion = 1;

}  // namespace

std::vector<Scalebar::Setting> Scalebar::InitialSettings() {
    // A typed null, so that these entries select the font alternative of the variant. Suffixes and
    // casts matter likewise: 0U selects uint32_t, and int16_t{1} the 16-bit integer.
    const ComPtr<IFont> font;
    // clang-format off
    return {3,    4,  5,        100.0, int16_t{1}, int16_t{1}, int16_t{2}, 10,   0,  0U,
            0U,   1,  0U,       3,     0U,         0,          0,          10,   0,  0U,
            10,   0,  0U,       4,     -2,         4,          0,          font, 0U, 0,
            font, 0U, String(), 2,     0,          4,          3,          font, 0U};
    // clang-format on
}

HRESULT Scalebar::SetMap(IMap* map) {
    MapSurround::SetMap(map);
    DeliverSurroundChanged();
    return S_OK;
}

HRESULT Scalebar::SetName(BSTR name) {
    MapSurround::SetName(name);
    DeliverSurroundChanged();
    return S_OK;
}

void Scalebar::GetInitialSize(double& width, double& height) {
    constexpr double kWidth = 144;
    constexpr double kHeight = 15;
    width = kWidth;
    height = kHeight;
}

HRESULT Scalebar::Load(IStream* stream) {
    StreamReader in(stream);
    ReadVersionUpTo(in, kVersion);
    ReadSurroundPart(in);
    // Each value is read into the alternative its setting already holds.
    for (Setting& setting : settings_) std::visit([&](auto& value) { in.Read(value); }, setting);
    return in.Result();
}

HRESULT Scalebar::Save(IStream* stream, BOOL clear_dirty) {
    StreamWriter out(stream, clear_dirty);
    WriteSurroundVersion(out, {kVersion});
    WriteSurroundPart(out);
    for (const Setting& setting : settings_) std::visit([&](const auto& value) { out.Write(value); }, setting);
    return out.Result();
}

}  // namespace oxar::carto
