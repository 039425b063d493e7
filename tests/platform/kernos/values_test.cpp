/*
 * Checks text formatting, variant equality, statistics, unit conversion and geodesic lengths,
 * often by running a table of inputs and expected results through one loop. The array cases come
 * from Numbers, Texts and Variants, which share ArrayOf and differ in how an element is made.
 */
#include "platform/kernos/values.h"

#include <algorithm>
#include <functional>

#include "oxar/suite/basics.h"
#include "platform/kernos/numbers.h"
#include "platform/kernos/units.h"
#include "support/testing.h"

namespace oxar {
namespace {

TEST(Strings, PatternsAreFilledByTheArgumentsTypes) {
    // The argument's type, not the letter, decides how it prints: 3 fills %s and a text fills %d.
    // Inserted text is not scanned again, and a missing argument leaves nothing in Format but
    // keeps its mark in FormatMessageW. 1.005 gives 1.00 because the nearest double lies just
    // below it.
    const std::pair<String, const char*> cases[] = {
        {String::Format(u"%s.%s.%ld", u"oxar", String(u"Map"), 1), "oxar.Map.1"},
        {String::Format(u"L%02d %04d|%-3d|%3s", 7, -5, 1, BString(u"é")), "L07 -005|1  |  é"},
        {String::Format(u"%08lX %x", E_FAIL, 255), "80004005 ff"},
        {String::Format(u"%.2f %g %f %%", 1.005, 1e-7, 2), "1.00 1e-07 2.000000 %"},
        {String::Format(u"%s and %d and %s", 3, u"100%s"), "3 and 100%s and "},
        {String::FormatMessageW(u"%2 of %1, %3 %", u"%2", 12), "12 of %2, %3 %"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(ToUtf8(text), expected);
}

TEST(Strings, ComparingIgnoresCaseAndListsSplit) {
    EXPECT_EQ(CompareNoCase(u"Äpfel Ω", u"äPFEL ω"), 0);
    // By code unit B (0x42) precedes a (0x61), so this holds only when case is ignored.
    EXPECT_LT(CompareNoCase(u"apple", u"Banana"), 0);
    EXPECT_GT(CompareNoCase(u"ab", u"A"), 0);
    EXPECT_EQ(DelimitedList(u" a.Sum, ,b.Min ,", u',', true), (StringArray{u"a.Sum", u"b.Min"}));
    EXPECT_EQ(DelimitedList(u"a,, b", u',', false), (StringArray{u"a", u"", u" b"}));
}

/// A one-dimensional array variant of `type` whose elements `fill` makes, the way the array stores them.
template <class Element, class Item, class Fill>
Variant ArrayOf(VARTYPE type, std::initializer_list<Item> items, Fill fill) {
    Variant array = Variant::Typed(VT_ARRAY | type);
    array.parray = SafeArrayCreateVector(type, 0, static_cast<ULONG>(items.size()));
    Element* elements = nullptr;
    SafeArrayAccessData(array.parray, reinterpret_cast<void**>(&elements));
    // Each result is stored raw and belongs to the array from then on, so fill must hand over
    // ownership, as SysAllocString and Detach do.
    std::ranges::transform(items, elements, fill);
    SafeArrayUnaccessData(array.parray);
    return array;
}

Variant Numbers(std::initializer_list<int32_t> items) {
    return ArrayOf<int32_t>(VT_I4, items, std::identity());
}

Variant Texts(std::initializer_list<const WCHAR*> items) {
    return ArrayOf<BSTR>(VT_BSTR, items, SysAllocString);
}

Variant Variants(std::initializer_list<Variant> items) {
    return ArrayOf<VARIANT>(VT_VARIANT, items, [](Variant item) { return item.Detach(); });
}

TEST(Values, VariantsAreEqualByWhatTheyMean) {
    // Numbers compare by value, yet 2^60 and 2^60 + 1 must differ, which they would not as doubles
    // with 53 bits. Arrays must agree in element type, so {1} as VT_I4 is not {1} as VT_VARIANT,
    // while variants inside arrays again compare by value.
    const std::tuple<Variant, Variant, bool> cases[] = {
        {Variant(int16_t{3}), Variant(3.0), true},
        {Variant(int64_t{1} << 60), Variant((int64_t{1} << 60) + 1), false},
        {Variant(u"3"), Variant(3), false},
        {Variant(u"a"), Variant(u"A"), false},
        {Variant::Typed(VT_NULL), Variant::Typed(VT_NULL), true},
        {Variant::Typed(VT_NULL), Variant(0), false},
        {Numbers({1, 2}), Numbers({1, 2}), true},
        {Numbers({1, 2}), Numbers({1, 3}), false},
        {Numbers({1}), Numbers({1, 2}), false},
        {Numbers({1}), Variants({Variant(1)}), false},
        {Texts({u"a", u"b"}), Texts({u"a", u"b"}), true},
        {Texts({u"a"}), Texts({u"A"}), false},
        {Variants({Variant(3), Variant(u"x")}), Variants({Variant(3.0), Variant(u"x")}), true},
        {Variants({Variant(3), Variant(u"x")}), Variants({Variant(3), Variant(u"y")}), false},
    };
    for (const auto& [a, b, equal] : cases) EXPECT_EQ(a == b, equal) << ToUtf8(a.ToText());
    EXPECT_EQ(Guid(MakeUid(CLSID_UID).Get()), CLSID_UID);
}

TEST(Values, StatisticsLoseNoDigitsAndRoundingIsDecimal) {
    Statistics sample(true);
    // The mean is 5 and the squared deviations add up to 32, so the result is the root of 32 / 7,
    // or 2.138. Shifted by -1e9, the squares come near 1e18, beyond a double's exact integers, and
    // a plain sum of squares would lose the spread.
    for (const double value : {2, 4, 4, 4, 5, 5, 7, 9}) sample.AddValue(-1e9 + value);
    EXPECT_NEAR(sample.StandardDeviation(), 2.138090, 1e-6);
    EXPECT_EQ(sample.Maximum(), -1e9 + 9);
    sample.Reset();
    sample.AddValue(3);
    EXPECT_EQ(sample.Minimum(), 3);
    EXPECT_EQ(sample.StandardDeviation(), 0);
    // The 1 counts significant digits; one decimal place would give 0.
    EXPECT_EQ(Double(0.0274, 1), 0.03);
}

TEST(Units, RoundLengthsStayRound) {
    EXPECT_EQ(ConvertUnits(254, oxarMillimeters, oxarInches), 10);
    EXPECT_EQ(ConvertUnits(1, oxarMiles, oxarFeet), 5280);
    EXPECT_EQ(ConvertUnits(3, oxarInches, oxarPoints), 216);
    // An unknown unit on either side, even a number outside the enumeration, leaves the length
    // unchanged.
    EXPECT_EQ(ConvertUnits(5, oxarUnknownUnits, oxarMeters), 5);
    EXPECT_EQ(ConvertUnits(5, oxarMeters, static_cast<oxarUnits>(99)), 5);
    EXPECT_NEAR(ConvertUnits(360, oxarDecimalDegrees, oxarKilometers), 40075.017, 0.001);
    EXPECT_EQ(Distance(0, 0, 3000, 4000, oxarMeters, oxarKilometers), 5);
    EXPECT_EQ(AsString(oxarNauticalMiles, true, true), u"Nautical Miles");
    EXPECT_EQ(AsString(oxarFeet, false, false), u"foot");
}

// The expected values are those of PROJ's geod, on WGS 84.
TEST(Units, GeodesicsHoldAcrossTheDateLineAndBetweenOppositePoints) {
    // From (0, 0) to (180, 0) the way over a pole is shorter than the 20037508 m along the
    // equator, so it equals the length from pole to pole.
    const double cases[][5] = {
        {-0.1, 51.5, -74, 40.7, 5587819.517},
        {151.2, -33.9, 139.7, 35.7, 7797236.865},
        {179, 10, -179, -10, 2222774.555},
        {0, 0, 90, 0, 10018754.171},
        {0, 0, 179.8, 0, 20000239.438},
        {0, 0, 180, 0, 20003931.459},
        {0, 30, 179.9, -30, 20003008.422},
        {0, 30, 179.8, -29.9, 19989832.828},
        {0, 90, 0, -90, 20003931.459},
        {8, 47, 8.00001, 47.00001, 1.347},
        {8, 47, 8, 47, 0},
    };
    for (const auto& [x1, y1, x2, y2, meters] : cases) {
        EXPECT_NEAR(GeodesicDistance(x1, y1, x2, y2, oxarMeters, nullptr, nullptr, 6378137, 0.00669437999014), meters,
                    0.002)
            << x2 << ' ' << y2;
    }
    double there = 0;
    double back = 0;
    // Zeros for axis and eccentricity select WGS 84. The last angle is the direction from the
    // second point towards the first, clockwise from north like the other.
    GeodesicDistance(-0.1, 51.5, -74, 40.7, oxarMeters, &there, &back, 0, 0);
    EXPECT_NEAR(there, 288.375380, 1e-5);
    EXPECT_NEAR(back, 51.236485, 1e-5);
}

}  // namespace
}  // namespace oxar
