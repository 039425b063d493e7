#include "resources/images.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

namespace oxar::carto {
namespace {

// Straight 0xAARRGGBB.
constexpr uint32_t kInk = 0xFF2B3440;
constexpr uint32_t kWhite = 0xFFFFFFFF;
constexpr uint32_t kBlue = 0xFF3D7EB8;
constexpr uint32_t kBrightBlue = 0xFF5CA3E0;
constexpr uint32_t kGreen = 0xFF6FAE6B;
constexpr uint32_t kVeil = 0xB0FFFFFF;

/// Each character is a pixel: '#' ink, 'o' the accent, '-' white, '~' see-through white, '.' the background.
using Drawing = std::initializer_list<std::string_view>;

UniqueBitmap Paint(Drawing rows, uint32_t accent, uint32_t background, int least_height) {
    const auto width = static_cast<int>(rows.begin()->size());
    const auto drawn_height = static_cast<int>(rows.size());
    const int height = std::max(drawn_height, least_height);
    const BITMAPINFO format = TopDownDib(width, height);
    void* bits = nullptr;
    UniqueBitmap bitmap(CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) return nullptr;

    auto* pixel = static_cast<uint32_t*>(bits);
    std::fill_n(pixel, width * height, background);
    pixel += (height - drawn_height) / 2 * width;
    for (const std::string_view row : rows) {
        for (const char c : row) {
            *pixel++ = c == '#' ? kInk : c == 'o' ? accent : c == '-' ? kWhite : c == '~' ? kVeil : background;
        }
    }
    return bitmap;
}

/// Icons are squares; a lower drawing is centred.
UniqueBitmap Icon(Drawing rows, uint32_t accent = kBlue) {
    return Paint(rows, accent, kWhite, static_cast<int>(rows.begin()->size()));
}

UniqueBitmap Logo(Drawing rows, uint32_t accent) {
    return Paint(rows, accent, 0, 0);
}

// clang-format off
UniqueBitmap CreditsButton(uint32_t color) {
    return Logo({".....~~~~~~.....",
                 "...~~oooooo~~...",
                 "..~oooooooooo~..",
                 ".~ooooo--ooooo~.",
                 ".~ooooo--ooooo~.",
                 "~oooooooooooooo~",
                 "~ooooo---oooooo~",
                 "~oooooo--oooooo~",
                 "~oooooo--oooooo~",
                 "~oooooo--oooooo~",
                 "~oooooo--oooooo~",
                 ".~oooo----oooo~.",
                 ".~oooooooooooo~.",
                 "..~oooooooooo~..",
                 "...~~oooooo~~...",
                 ".....~~~~~~....."}, color);
}

}  // namespace

UniqueBitmap LoadImageBitmap(ImageId id) {
    switch (id) {
        case ImageId::AlternatingScaleBar:
            return Icon({"################",
                         "####----####---#",
                         "####----####---#",
                         "################"});
        case ImageId::DoubleAlternatingScaleBar:
            return Icon({"################",
                         "####----####---#",
                         "####----####---#",
                         "#---####----####",
                         "#---####----####",
                         "################"});
        case ImageId::HollowScaleBar:
            return Icon({"################",
                         "#----#----#----#",
                         "######----######",
                         "#----#----#----#",
                         "################"});
        case ImageId::SingleDivisionScaleBar:
            return Icon({"#..............#",
                         "################",
                         "################",
                         "################"});
        case ImageId::ScaleLine:
            return Icon({"#..............#",
                         "#....#....#....#",
                         "#....#....#....#",
                         "################"});
        case ImageId::SteppedScaleLine:
            return Icon({"######....######",
                         "#....#....#....#",
                         "#....#....#....#",
                         "#....######....#"});
        case ImageId::Magnifier:
            return Icon({"...#####........",
                         "..#ooooo#.......",
                         ".#oo--ooo#......",
                         ".#o-ooooo#......",
                         ".#ooooooo#......",
                         ".#ooooooo#......",
                         ".#ooooooo#......",
                         "..#ooooo##......",
                         "...########.....",
                         ".........###....",
                         "..........###...",
                         "...........###..",
                         "............##.."}, kBrightBlue);
        case ImageId::Legend:
            return Icon({".oooo...........",
                         ".oooo..########.",
                         ".oooo...........",
                         "................",
                         ".####...........",
                         ".#--#..######...",
                         ".####...........",
                         "................",
                         "...##...........",
                         "..##...#######..",
                         ".##............."}, kGreen);
        case ImageId::ProviderLogo:
            return Logo({"..~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~..",
                         ".~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~.",
                         "~~~~oooo~~~##~~~##~~~####~~~##~###~~",
                         "~~~oo~~oo~~~##~##~~~~~~~##~~###~~~~~",
                         "~~oo~~~~oo~~~###~~~~~#####~~##~~~~~~",
                         "~~oo~~~~oo~~~###~~~~##~~##~~##~~~~~~",
                         "~~~oo~~oo~~~##~##~~~##~~##~~##~~~~~~",
                         "~~~~oooo~~~##~~~##~~~#####~~##~~~~~~",
                         ".~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~.",
                         "..~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~.."}, kBlue);
        case ImageId::CreditsNormal: return CreditsButton(kBlue);
        case ImageId::CreditsHot: return CreditsButton(kBrightBlue);
        case ImageId::CreditsPressed: return CreditsButton(kInk);
    }
    return nullptr;
}
// clang-format on

}  // namespace oxar::carto
