/*
 * Checks that texts come from a localized module where it has them and from the built-in table
 * otherwise, and that image numbers lead to distinct pictures. The locale and the localized table
 * are state of the whole process, so the first test puts both back at its end.
 */
#include <cstdlib>
#include <set>
#include <span>

#include "platform/kernos/settings.h"
#include "platform/os/modules.h"
#include "resources/images.h"
#include "resources/texts.h"
#include "support/testing.h"

namespace oxar::carto {
namespace {

TEST(Resources, LocalizedTextsComeFirstAndBuiltInOnesFillTheGaps) {
    setenv("LC_ALL", "he_IL.UTF-8", 1);
    EXPECT_TRUE(OXARLocale::IsRightToLeft());
    EXPECT_EQ(OXARLocale::LoadLocalizedRes(nullptr), nullptr);
    EXPECT_EQ(FormatText(TextId::GeneratingTilesForLevel, 3, 9), u"Generating tiles for level 3 of 9");

    setenv("LC_ALL", "de_CH.UTF-8", 1);
    EXPECT_FALSE(OXARLocale::IsRightToLeft());
    const UniqueHandle<HMODULE, FreeLibrary> german(OXARLocale::LoadLocalizedRes(nullptr));
    SetLocalizedTexts(german.get());
    // The translation names %2 before %1, so the arguments 3 and 9 swap places in the sentence.
    EXPECT_EQ(FormatText(TextId::GeneratingTilesForLevel, 3, 9), u"Von 9 Stufen die 3.");
    EXPECT_EQ(FormatText(TextId::DrawingLayer, u"Roads"), u"Drawing Roads...");
    // The table must be let go before `german` frees its module at the end of the scope.
    SetLocalizedTexts(nullptr);
    unsetenv("LC_ALL");
}

TEST(Resources, EveryNumberHasAPictureOfItsOwn) {
    std::set<std::vector<uint32_t>> seen;
    for (const uint32_t number : {5400, 5401, 5402, 5403, 5404, 5406, 5407, 5408, 45605, 45607, 45608, 45609}) {
        const UniqueBitmap bitmap = LoadImageBitmap(static_cast<ImageId>(number));
        BITMAP description{};
        // A null bitmap ends the test here, before its pixels are read.
        ASSERT_NE(GetObjectW(bitmap.get(), sizeof description, &description), 0) << number;
        const std::span pixels(static_cast<uint32_t*>(description.bmBits), description.bmWidth * description.bmHeight);
        EXPECT_TRUE(seen.emplace(pixels.begin(), pixels.end()).second) << number;
        const bool is_logo = number > 45000;
        EXPECT_EQ(pixels.front() >> 24, is_logo ? 0U : 255U) << number;
    }
    // A gap in the numbers above yields no bitmap.
    EXPECT_FALSE(LoadImageBitmap(static_cast<ImageId>(5405)));
}

}  // namespace
}  // namespace oxar::carto
