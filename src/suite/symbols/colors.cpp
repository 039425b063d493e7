/*
 * Converts colours between objects and plain values, blends them, and builds two-colour ramps. A
 * blend unpacks both colours to channels from 0 to 1, mixes them either directly or in a
 * perceptual space, and packs the result again. A ramp works from a copy of its settings that
 * CreateRamp takes, so GetColor yields nothing before that call.
 */
#include "suite/symbols/colors.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace oxar::suite {
namespace {

using Triple = std::array<double, 3>;
using Matrix = std::array<Triple, 3>;

// Linear sRGB to CIE XYZ relative to the D65 white, and back.
constexpr Matrix kToXyz = {
    {{0.433953, 0.376219, 0.189828}, {0.212671, 0.715160, 0.072169}, {0.017758, 0.109477, 0.872765}}};
// The rows of both matrices sum to 1, so white stays (1, 1, 1) either way and a blend of two greys
// remains grey.
constexpr Matrix kFromXyz = {
    {{3.079933, -1.537150, -0.542783}, {-0.921235, 1.875990, 0.045245}, {0.052891, -0.204043, 1.151152}}};
constexpr double kLabKnee = 6.0 / 29;
constexpr double kLabOffset = 4.0 / 29;

Triple Multiply(const Matrix& matrix, const Triple& v) {
    Triple product{};
    for (size_t i = 0; i < product.size(); ++i)
        product[i] = matrix[i][0] * v[0] + matrix[i][1] * v[1] + matrix[i][2] * v[2];
    return product;
}

Triple Unpack(OLE_COLOR rgb) {
    // Red lies in the lowest byte, and the top byte is ignored.
    return {(rgb & 0xFF) / 255.0, (rgb >> 8 & 0xFF) / 255.0, (rgb >> 16 & 0xFF) / 255.0};
}

OLE_COLOR Pack(const Triple& channels) {
    const auto byte = [](double channel) {
        // Clamping comes first, because a perceptual blend can leave the range of sRGB, and a
        // number beyond 255 would wrap around in a byte.
        return static_cast<BYTE>(std::lround(std::clamp(channel, 0.0, 1.0) * 255));
    };
    return MakeRgb(byte(channels[0]), byte(channels[1]), byte(channels[2]));
}

/// CIE L*a*b* is a linear function of these three numbers, so a straight line here is a straight line there.
Triple ToPerceptual(Triple color) {
    for (double& c : color) c = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    color = Multiply(kToXyz, color);
    // Both branches meet at the knee: the cube root gives 6/29, and the line gives 2/29 + 4/29.
    for (double& c : color) c = c > std::pow(kLabKnee, 3) ? std::cbrt(c) : c / (3 * kLabKnee * kLabKnee) + kLabOffset;
    return color;
}

Triple FromPerceptual(Triple color) {
    for (double& c : color) c = c > kLabKnee ? std::pow(c, 3) : (c - kLabOffset) * 3 * kLabKnee * kLabKnee;
    color = Multiply(kFromXyz, color);
    // Slightly negative channels take the linear branch, which keeps them from the power function,
    // where they would become NaN.
    for (double& c : color) c = c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return color;
}

Triple Mix(Triple from, const Triple& to, double share) {
    for (size_t i = 0; i < from.size(); ++i) from[i] = std::lerp(from[i], to[i], share);
    return from;
}

}  // namespace

HRESULT CopyColorOut(Color color, IColor** out) {
    return Guarded([&] { return Make<RgbColor>(nullptr, color).CopyTo(out); });
}

HRESULT StoreColor(Color& member, IColor* color) {
    if (!color) return Store(member, kNoColor);
    return Store(member, Color{Get(color, &IColor::GetRgb), Get(color, &IColor::GetNullColor) != VARIANT_FALSE});
}

OLE_COLOR BlendColors(OLE_COLOR from, OLE_COLOR to, double share, RampBlend blend) {
    if (blend == RampBlend::Rgb) return Pack(Mix(Unpack(from), Unpack(to), share));
    // Halfway from black to white this gives a grey of 119 per channel, where the plain RGB blend
    // gives 128.
    return Pack(FromPerceptual(Mix(ToPerceptual(Unpack(from)), ToPerceptual(Unpack(to)), share)));
}

HRESULT TwoColorRamp::CreateRamp(VARIANT_BOOL* created) {
    // Later changes to the settings do not show in GetColor until the ramp is created again.
    created_ = state_;
    return CopyOut(created_.size > 0, created);
}

HRESULT TwoColorRamp::GetColor(int32_t index, IColor** color) {
    OXAR_CLEAR_OUT(color);
    if (index < 0 || index >= created_.size) return E_INVALIDARG;
    // The last index gets a share of exactly 1: with 5 colours the shares are 0, 0.25, 0.5, 0.75
    // and 1. Index 0 is treated apart because a ramp of one colour would divide zero by zero.
    const double share = index == 0 ? 0 : static_cast<double>(index) / (created_.size - 1);
    return CopyColorOut({BlendColors(created_.from.rgb, created_.to.rgb, share, created_.blend)}, color);
}

}  // namespace oxar::suite
