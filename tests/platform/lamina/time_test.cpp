/*
 * Checks moments, time extents, time queries and unit lookup, with moments held as days since
 * 1899-12-30. Zone and Extent build the inputs. The helper tests put a small feature class behind
 * a layer, name its year fields and then change that layer's settings step by step, so their later
 * expectations depend on the earlier settings.
 */
#include "oxar/carto/map.h"
#include "platform/lamina/moments.h"
#include "platform/lamina/time_helpers.h"
#include "platform/lamina/units.h"
#include "support/layer_fixtures.h"
#include "support/value_checks.h"

namespace oxar::test {
namespace {

ComPtr<ITimeReference> Zone(int32_t hours) {
    auto zone = Create<ITimeReference>(CLSID_TimeReference);
    // The offset is set in minutes, so 6 hours become 360.
    zone->SetUtcOffset(hours * 60);
    return zone;
}

ComPtr<ITimeExtent> Extent(double start, double end, ITimeReference* zone = nullptr) {
    auto extent = Create<ITimeExtent>(CLSID_TimeExtent);
    extent->SetTimes(start, end);
    extent->SetTimeReference(zone);
    return extent;
}

TEST(Moments, ReadAndWriteIsoTexts) {
    EXPECT_EQ(ParseMoment(u"1970"), 25569);
    // 18:00 is three quarters of a day, hence the .75.
    EXPECT_EQ(ParseMoment(u"2024-02-29T18:00:00.000Z"), 45351.75);
    for (const auto* text : {u"", u"soon", u"2023-02-29", u"99999999999"}) EXPECT_FALSE(ParseMoment(text));
    EXPECT_EQ(IsoTextOf(TimeOf(45351.75)), u"2024-02-29T18:00:00");
    // A number far past the last date is held at that date.
    EXPECT_EQ(IsoTextOf(TimeOf(1e300)), u"9999-12-31");
}

TEST(TimeExtent, UnitesAcrossZonesAndPersists) {
    const auto extent = Extent(10, 11, Zone(0));
    extent->Union(Create<ITimeExtent>(CLSID_TimeExtent));
    // 12.5 at six hours ahead is 12.5 - 0.25 = 12.25 in the extent's own zone. The extent joined
    // before it was given no times and must not move either end.
    extent->Union(Extent(11, 12.5, Zone(6)));
    EXPECT_EQ(Get(extent, &ITimeValue::GetStartTime), 10);
    EXPECT_EQ(Get(extent, &ITimeValue::GetEndTime), 12.25);
    ExpectBehavesAsValue(extent);
}

TEST(TimeHelpers, FindTheRowsWhoseYearsMeetATime) {
    const ScratchWorkspace workspace;
    const auto reigns = MakeFeatureClass(
        workspace, u"reigns", 0, {{u"name"}, {u"from", FieldType::Integer}, {u"to", FieldType::Integer}},
        {{nullptr, "A", 1950, 1970}, {nullptr, "B", 1970, 1990}, {nullptr, "C", 1990, 2010}});
    const auto layer = LayerOver(reigns);
    const auto definition = layer.As<ITimeTableDefinition>();
    definition->put_StartTimeFieldName(BString(u"from"));
    definition->put_EndTimeFieldName(BString(u"to"));
    const auto rows = [&](const WCHAR* start, const WCHAR* end) {
        BString where;
        EXPECT_OK(TimeHelpers::CreateWhereClauseForTime(Extent(*ParseMoment(start), *ParseMoment(end)),
                                                        reigns.As<ITable>(), definition, VARIANT_FALSE, VARIANT_TRUE,
                                                        oxarTimeIncludesBothEnds, where.Put()));
        return Dump(reigns, u"name", MakeQueryFilter(where.View()));
    };
    EXPECT_EQ(rows(u"1970", u"1970"), "A; B");
    // A year stands for its first moment: A ends as 1970 begins, so June 1970 misses it, and C
    // starts only with 1990.
    EXPECT_EQ(rows(u"1970-06", u"1989-12"), "B");
    // Rows move 20 years back, so C covers 1970 to 1990 while B ends at 1970, before the span
    // asked for.
    layer.As<ITimeDataDisplay>()->put_TimeOffset(-2);
    layer.As<ITimeDataDisplay>()->put_TimeOffsetUnits(oxarDecades);
    EXPECT_EQ(rows(u"1975", u"1980"), "C");
}

TEST(TimeHelpers, StepByTheLayersIntervalOrATenthOfTheirTime) {
    const ScratchWorkspace workspace;
    const auto map = Create<IBasicMap>(CLSID_Map);
    const auto step = [&] {
        std::pair<double, oxarTimeUnits> found;
        double window = 0;
        TimeHelpers::GetDefaultTimeInterval(map, found.first, window, found.second);
        return found;
    };
    // A map without layers falls back to one day.
    EXPECT_EQ(step(), std::pair(1.0, oxarDays));

    const auto layer = LayerOver(
        MakeFeatureClass(workspace, u"fires", 0, {{u"year", FieldType::Integer}}, {{nullptr, 1990}, {nullptr, 2020}}));
    layer.As<ITimeTableDefinition>()->put_StartTimeFieldName(BString(u"year"));
    layer.As<ITimeData2>()->put_UseTime(VARIANT_TRUE);
    map->AddLayer(layer);
    // A tenth of the 30 years from 1990 to 2020.
    EXPECT_EQ(step(), std::pair(3.0, oxarYears));

    layer.As<ITimeDataDisplay>()->put_TimeInterval(6);
    layer.As<ITimeDataDisplay>()->put_TimeIntervalUnits(oxarMonths);
    // The layer's own interval takes precedence over the computed one.
    EXPECT_EQ(step(), std::pair(6.0, oxarMonths));
}

TEST(LookupUnitCode, KnowsDegreesMetersAndSurveyFeet) {
    EXPECT_EQ(LookupUnitCode(MakeSpatialReference(4326)), oxarDecimalDegrees);
    EXPECT_EQ(LookupUnitCode(MakeSpatialReference(3857)), oxarMeters);
    // This system is measured in US survey feet, which share the code of ordinary feet.
    EXPECT_EQ(LookupUnitCode(MakeSpatialReference(2263)), oxarFeet);
    EXPECT_EQ(LookupUnitCode(nullptr), oxarUnknownUnits);
}

}  // namespace
}  // namespace oxar::test
